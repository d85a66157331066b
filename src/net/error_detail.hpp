// The `detail` that the maker's server puts into the JSON body of an error answer (auction proxy and
// notification relay alike), as the text of a failure message. Pure: no network here.
//
//   {"detail": "Слишком много запросов"} -> "Слишком много запросов"      {"detail": []} -> ""
#pragma once

#include <string>
#include <string_view>

namespace kr::net {

// The body is decoded with undecodable bytes replaced and parsed; "" when it is not JSON, not an object or
// has no `detail`, else core::text_or_empty of the detail (a false-like detail gives "").
std::string error_detail_text(std::string_view body);

}  // namespace kr::net
