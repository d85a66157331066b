// Auction paths for the proxy, built from a region and an item id that come from files the program does not
// control: each becomes one path segment, and a value that could change the path's meaning is refused
// before anything is sent.
//
//   lots_endpoint("RU", "gdj6")     -> "/RU/auction/gdj6/lots"
//   history_endpoint("RU", "gdj6")  -> "/RU/auction/gdj6/history"
//   lots_endpoint("RU", "../x")     -> Failure("RuntimeError", "Недопустимый идентификатор предмета:
//   \"../x\"")
#pragma once

#include <string>
#include <string_view>

namespace kr::auction {

// A text that can stand as one path segment as it is, whatever reads the path: made only of ASCII letters,
// digits, "_", "-" and "." (the game's ids are short words of these), and not "." or "..". So nothing that
// means something in a URL (";", "@", "&", "=", "[", "%") and nothing that a Unicode normalisation could
// turn into path syntax ("․․", "／") or that hides in a text (right-to-left marks) ever reaches the proxy.
bool is_safe_path_segment(std::string_view segment);

// An auction region: one or more ASCII letters ("RU", "EU").
bool is_safe_region(std::string_view region);

// An endpoint of the form "/" segment ("/" segment)* whose every segment is safe (is_safe_path_segment).
bool is_safe_endpoint(std::string_view endpoint);

// "/<region>/auction/<item id>/lots" and ".../history". Throw a "RuntimeError" Failure naming the refused
// value ("Недопустимый регион: ..." or "Недопустимый идентификатор предмета: ...") when a part is unsafe.
std::string lots_endpoint(std::string_view region, std::string_view item_id);
std::string history_endpoint(std::string_view region, std::string_view item_id);

// The value as it appears in those messages: in double quotes, with control characters and invalid bytes
// written as escapes (a JSON string).
std::string quoted_for_message(std::string_view value);

}  // namespace kr::auction
