/*
 * Builds the text of the side bar's rows from records and results, without touching a widget.
 * Optional parts are appended when their data is present, so a row grows from the name alone to
 * the full form. Deals are ordered separately from being worded, which lets the caller keep the
 * ordered list and match a selected row to its deal.
 */
#include "radar/watchlist_rows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "domain/money.hpp"
#include "radar/watchlist_file.hpp"
#include "ui/kit/palette.hpp"

namespace kr::radar {

std::string format_deviation(double deviation) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, deviation, std::chars_format::fixed, 1);
  std::string text(buffer, result.ptr);
  // Zero gets a plus as well: 0 becomes "+0.0".
  if (text.front() != '-') text.insert(text.begin(), '+');
  return text;
}

std::string watch_row_text(const core::Json& item, const RadarResult* result, int threshold) {
  std::string row = watch_item_name(item);
  if (result) {
    // One mark at most: an artifact hides an error, and an error hides the deviation.
    if (result->artifact) {
      row += "   [АРТЕФАКТ]";
    } else if (!result->error.empty()) {
      row += "   [ОШИБКА]";
    } else if (result->deviation) {
      // The threshold is a positive discount while deviations below the median are negative. With
      // a threshold of 20, -23.4 and exactly -20 get the flame and -15 does not.
      row += *result->deviation <= -threshold ? "   🔥 [" : "   [";
      row += format_deviation(*result->deviation) + "%]";
    }
  }
  if (const auto limit = watch_item_limit(item)) row += "  [лимит ≤ " + domain::money(*limit) + "]";
  return row;
}

std::vector<RadarDeal> order_deals(const std::vector<RadarDeal>& deals) {
  std::vector<RadarDeal> ordered = deals;
  std::stable_sort(ordered.begin(), ordered.end(), [](const RadarDeal& a, const RadarDeal& b) {
    return a.deviation.value_or(999999) < b.deviation.value_or(999999);
  });
  return ordered;
}

std::string deal_row_text(const RadarDeal& deal) {
  std::vector<std::string> fields;
  fields.push_back(deal.name);
  fields.push_back(deal.cheapest ? domain::money(*deal.cheapest) : "—");
  if (deal.deviation) fields.push_back(format_deviation(*deal.deviation) + "%");
  double amount = 1;
  // A missing, zero or non-finite amount counts as one piece, and a fraction is cut: 2.9 gives 2.
  if (deal.amount && *deal.amount != 0 && std::isfinite(*deal.amount)) amount = std::trunc(*deal.amount);
  if (deal.median && deal.cheapest) {
    const double difference = *deal.median - *deal.cheapest;
    fields.push_back("разница " + domain::money(difference) + "/шт.");
    // For a median of 1500, a cheapest price of 1200 and 3 pieces, the difference is 300 each and
    // the total 900. A single piece gets no total, as it would repeat the difference.
    if (amount > 1) {
      fields.push_back(whole_part_text(amount) + " шт. → " + domain::money(difference * amount));
    }
  }
  if (deal.limit_signal && deal.custom_limit && *deal.custom_limit != 0) {
    fields.push_back("лимит ≤ " + domain::money(*deal.custom_limit));
  }
  std::string row;
  for (std::size_t n = 0; n < fields.size(); ++n) {
    if (n > 0) row += " | ";  // after an empty name too
    row += fields[n];
  }
  return row;
}

HintLook deals_hint(std::size_t deal_count) {
  if (deal_count == 0) return {"Пока выгодных предложений нет.", ui::palette::TEXT_NO_DEALS};
  return {"Найдено: " + std::to_string(deal_count) + " • двойной клик — открыть предмет", ui::palette::CYAN};
}

}  // namespace kr::radar
