/*
 * Builds the text of a deals message from loosely typed JSON records. telegram_deals_message
 * gathers lines in one vector, lets add_deal_block append a block for each shown deal, and joins
 * them at the end. The helpers look fields up, with absent and null treated alike, and convert
 * them by Python's rules. An absent field just leaves its line out, while an unreadable number
 * throws through the whole build, so one bad deal among those shown costs the entire message.
 */
#include "notify/deal_message.hpp"

#include <cmath>
#include <cstdio>
#include <optional>

#include "core/failure.hpp"
#include "core/numbers.hpp"
#include "domain/constants.hpp"
#include "domain/money.hpp"

namespace kr::notify {

namespace {

using core::Json;

// The value under `key` when present and not null.
const Json* present(const Json& deal, const char* key) {
  // The pointer returned leads into `deal` itself and is valid only while that record lives
  // unchanged.
  if (!deal.is_object()) return nullptr;
  const auto it = deal.find(key);
  return it == deal.end() || it->is_null() ? nullptr : &*it;
}

// The first key that is not null wins, even when its value is 0 or empty; deal_name is stricter
// and passes over such values.
const Json* first_present(const Json& deal, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (const Json* v = present(deal, key)) return v;
  return nullptr;
}

std::string deal_name(const Json& deal) {
  for (const char* key : {"name", "item_name", "id"}) {
    if (const Json* v = present(deal, key); v && core::is_truthy(*v)) return core::text_form(*v);
  }
  return "Предмет";
}

// float(value): numbers and booleans, and numeric texts by float()'s grammar.
double as_float(const Json& value, const char* what) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) {
    if (auto number = core::parse_python_float(value.get_ref<const std::string&>())) return *number;
  }
  throw core::runtime_error(std::string("could not convert ") + what +
                            " to float: " + core::text_form(value));
}

// int(value or 0): absent, null, false, zero and empty give 0; a number loses its fraction.
long long upgrade_of(const Json& deal) {
  const Json* v = present(deal, "ptn");
  // False ends here with zero and the empty values, which is why a boolean further down can only
  // be true and gives 1.
  if (!v || !core::is_truthy(*v)) return 0;
  if (v->is_number_integer()) return v->get<long long>();
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (!std::isfinite(d)) throw core::runtime_error("cannot convert float to integer: ptn");
    // The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<long long>(std::trunc(d));
  }
  if (v->is_boolean()) return 1;
  if (v->is_string()) {
    if (auto n = core::parse_python_int(v->get_ref<const std::string&>())) return *n;
  }
  throw core::runtime_error("invalid literal for int(): ptn " + core::text_form(*v));
}

// ARTIFACT_QUALITY_NAMES[qlt]: whole numbers 0..5 (and true / false as 1 / 0) name a quality; "—" else.
std::string quality_name(const Json& qlt) {
  std::optional<long long> key;
  if (qlt.is_number_integer()) key = qlt.get<long long>();
  // Unsigned values pass the integer test above too, and one beyond the signed range would wrap
  // there, the largest 64-bit value to -1. This second reading replaces that result and caps it at
  // 99, which names no quality.
  if (qlt.is_number_unsigned())
    key = static_cast<long long>(std::min<std::uint64_t>(qlt.get<std::uint64_t>(), 99));
  if (qlt.is_boolean()) key = qlt.get<bool>() ? 1 : 0;
  if (qlt.is_number_float()) {
    const double d = qlt.get<double>();
    // 3.0 counts as 3, while 2.5 leaves the key unset and ends as "—". The bound of 100 keeps the
    // conversion to an integer within range.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 100) key = static_cast<long long>(d);
  }
  if (key) {
    if (auto name = domain::artifact_quality_name(*key)) return std::string(*name);
  }
  return "—";
}

std::string one_decimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

void add_deal_block(std::vector<std::string>& lines, const Json& deal) {
  lines.push_back("🔥 " + deal_name(deal));
  // The upgrade is read only when a quality is present, so an unreadable `ptn` on a deal without
  // `qlt` does no harm.
  if (const Json* qlt = present(deal, "qlt"))
    lines.push_back(quality_name(*qlt) + " | +" + std::to_string(upgrade_of(deal)));
  const Json* price = first_present(deal, {"cheapest", "price", "buyout"});
  const Json* median = present(deal, "median");
  if (price) lines.push_back("Цена: " + domain::money(*price));
  if (median) lines.push_back("Медиана: " + domain::money(*median));
  // The sign is dropped, as the wording already says "cheaper": a deviation of -20 prints as
  // "20.0%".
  if (const Json* deviation = present(deal, "deviation"))
    lines.push_back("Дешевле рынка: " + one_decimal(std::fabs(as_float(*deviation, "deviation"))) + "%");
  // The difference needs both numbers: a median of 15000 and a price of 12000 give 3000. Numeric
  // texts are accepted here as well.
  if (median && price)
    lines.push_back("Разница: +" + domain::money(as_float(*median, "median") - as_float(*price, "price")));
  if (const Json* sales = first_present(deal, {"history_count", "sales_count"}))
    lines.push_back("Продаж в истории: " + core::text_form(*sales));
  // The empty line closes the block and parts it from the next one or from the closing count.
  lines.emplace_back();
}

}  // namespace

std::string telegram_deals_message(const std::vector<Json>& deals) {
  std::vector<std::string> lines = {"🔥 KOVRA AUCTION RADAR",
                                    "Новых выгодных лотов: " + std::to_string(deals.size()), ""};
  // With 23 deals, 20 get a block and the last line counts 3, while the header still says 23.
  // Deals past the limit are never read, so a bad value in them cannot throw.
  const std::size_t shown = std::min(deals.size(), TELEGRAM_DEALS_PER_MESSAGE);
  for (std::size_t i = 0; i < shown; ++i) add_deal_block(lines, deals[i]);
  if (deals.size() > TELEGRAM_DEALS_PER_MESSAGE)
    lines.push_back("Ещё новых лотов: " + std::to_string(deals.size() - TELEGRAM_DEALS_PER_MESSAGE));
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace kr::notify
