// Reading auction answers and describing failed requests.
#include "auction/client/answers.hpp"

#include "core/failure.hpp"
#include "core/numbers.hpp"

namespace kr::auction {

namespace {

// Static because extract_list returns a reference, which a local list would leave dangling.
const Json& empty_list() {
  static const Json empty = Json::array();
  return empty;
}

}  // namespace

const Json& extract_list(const Json& data, std::span<const std::string_view> keys) {
  if (data.is_array()) return data;
  if (data.is_object()) {
    for (std::string_view key : keys) {
      const auto it = data.find(key);
      // An empty list is still a list and ends the search: with the keys "history" and "lots",
      // {"history": [], "lots": [a]} gives the empty one. A key holding anything else is passed
      // over.
      if (it != data.end() && it->is_array()) return *it;
    }
  }
  return empty_list();
}

// The span only borrows the caller's key array, which lasts for the whole call; the result refers
// to data, not to the keys.
const Json& extract_list(const Json& data, std::initializer_list<std::string_view> keys) {
  return extract_list(data, std::span<const std::string_view>(keys.begin(), keys.size()));
}

std::optional<double> to_number(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return core::parse_tolerant_number(value.get_ref<const std::string&>());
    default:  // null, booleans, lists, records
      return std::nullopt;
  }
}

Json ApiErrorInfo::to_json() const {
  Json out = Json::object();
  out["type"] = type;
  // Both branches are made Json so that they share a type; the key stays present, as null, when
  // there is no code.
  out["http_code"] = http_code ? Json(*http_code) : Json(nullptr);
  out["reason"] = reason;
  out["message"] = message;
  out["body"] = body;
  return out;
}

ApiErrorInfo describe_api_exception(const std::exception& exc) {
  ApiErrorInfo info;
  info.type = core::kind_name(exc);
  // Only a core::Failure carries a reason; for other exceptions the field stays empty.
  if (const auto* failure = dynamic_cast<const core::Failure*>(&exc)) info.reason = failure->reason();
  info.message = core::message_of(exc);
  return info;
}

ApiErrorInfo describe_api_exception(std::exception_ptr exc) {
  try {
    // Rethrowing is how the held exception's type is recovered. A null pointer skips the throw and
    // gets the same generic description as an unknown type.
    if (exc) std::rethrow_exception(exc);
  } catch (const std::exception& e) {
    return describe_api_exception(e);
  } catch (...) {
  }
  ApiErrorInfo info;
  info.type = "Exception";
  return info;
}

}  // namespace kr::auction
