// Reading the auction proxy's answers: the list of records inside an answer, tolerant number reading, and
// the description of a failed request as the scan's error log stores it. No state, safe on any thread.
//
//   extract_list({"lots": {}, "data": [lot]}, LOT_LIST_KEYS)  -> [lot]
//   to_number(" 1 234,5 ")                                     -> 1234.5
#pragma once

#include <array>
#include <exception>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace kr::auction {

using core::Json;

// Keys under which an answer record may hold its list, in the order they are tried.
inline constexpr std::array<std::string_view, 2> LOT_LIST_KEYS = {"lots", "data"};
inline constexpr std::array<std::string_view, 4> SALE_LIST_KEYS = {"prices", "history", "lots", "data"};

// The list of records of an answer: `data` itself when it is a list (whatever its elements), else the value
// of the first of `keys` that holds a list, else an empty list. Never fails. The result refers into `data`
// (or to a shared empty list), so `data` must outlive it; a temporary answer is refused at compile time.
const Json& extract_list(const Json& data, std::span<const std::string_view> keys);
const Json& extract_list(const Json& data, std::initializer_list<std::string_view> keys);
const Json& extract_list(Json&& data, std::span<const std::string_view> keys) = delete;
const Json& extract_list(Json&& data, std::initializer_list<std::string_view> keys) = delete;

// Tolerant number reading: null and booleans give no value; a JSON number gives itself; a text is stripped
// of white space at both ends, loses every blank and no-break space, has its commas turned into points and
// is then read by Python float() rules (so "nan" and "inf" give those values, "0x10" and "1.234.5" nothing);
// lists and records give no value. "12,000" gives 12.0 (decimal comma).
// A JSON whole number always fits a double here: the reader keeps whole numbers only up to 64 bits and
// refuses number literals beyond the double range, so the "integer too large for a float" failure of other
// readers cannot arise.
std::optional<double> to_number(const Json& value);

// The description of a failed request, with its members in this order.
struct ApiErrorInfo {
  std::string type;              // kind name of the failure ("RuntimeError" for the client's own)
  std::optional<int> http_code;  // never carried by the failures that reach here: null
  std::string reason;            // the failure's short reason, or empty
  std::string message;           // the failure's message
  std::string body;              // always empty

  // {"type", "http_code", "reason", "message", "body"} in that order.
  Json to_json() const;
  bool operator==(const ApiErrorInfo&) const = default;
};

// Describes a failure caught around api_request. Never fails and never reads the network.
ApiErrorInfo describe_api_exception(const std::exception& exc);
// The same for whatever was caught (catch (...) with std::current_exception()); an exception that is not a
// std::exception is described with the kind "Exception" and an empty message.
ApiErrorInfo describe_api_exception(std::exception_ptr exc);

}  // namespace kr::auction
