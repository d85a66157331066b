// Auction paths for the proxy, built from a region and an item id that come from files the program does not
// control: each becomes one path segment, and a value that would change the path's shape is refused.
//
//   lots_endpoint("RU", "gdj6")     -> "/RU/auction/gdj6/lots"
//   history_endpoint("RU", "gdj6")  -> "/RU/auction/gdj6/history"
//   lots_endpoint("RU", "../x")     -> Failure("RuntimeError", "Недопустимый идентификатор предмета:
//   \"../x\"")
#pragma once

#include <string>
#include <string_view>

namespace kr::auction {

// A text that can stand as one path segment as it is: not empty, not "." or "..", valid UTF-8, and without
// "/", "\", "?", "#", "%", white space or control characters.
bool is_safe_path_segment(std::string_view segment);

// An endpoint of the form "/" segment ("/" segment)* whose every segment is safe.
bool is_safe_endpoint(std::string_view endpoint);

// "/<region>/auction/<item id>/lots" and ".../history". Throw a "RuntimeError" Failure naming the refused
// value ("Недопустимый регион: ..." or "Недопустимый идентификатор предмета: ...") when a part is unsafe.
std::string lots_endpoint(std::string_view region, std::string_view item_id);
std::string history_endpoint(std::string_view region, std::string_view item_id);

// The value as it appears in those messages: in double quotes, with control characters and invalid bytes
// written as escapes (a JSON string).
std::string quoted_for_message(std::string_view value);

}  // namespace kr::auction
