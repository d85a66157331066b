/*
 * Turns one alert into the lines its window shows and works out where that window goes. The
 * reasons are made first as separate phrases and joined into the last detail line; the detail
 * lines are then joined into one text.
 */
#include "radar/alert_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "domain/money.hpp"
#include "radar/watchlist_file.hpp"

namespace kr::radar {

namespace {

// The buffer holds the longest finite double in this form: a sign, 309 digits, the point and one
// decimal.
std::string one_decimal(double value) {
  char buffer[400];
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  return std::string(buffer, printed.ptr);
}

// The whole number of units, cut toward zero; 0 for an amount that is no finite number.
double whole_units(double amount) {
  return std::isfinite(amount) ? std::trunc(amount) : 0.0;
}

}  // namespace

std::vector<std::string> alert_reasons(const RadarAlert& alert) {
  std::vector<std::string> reasons;
  // The flag alone is not enough, since the value is read right after. The words already say
  // "below", so the sign is dropped: -23.4 prints as 23.4%.
  if (alert.percent_signal && alert.deviation)
    reasons.push_back("ниже медианы на " + one_decimal(std::fabs(*alert.deviation)) + "%");
  if (alert.limit_signal && alert.custom_limit)
    reasons.push_back("ниже личного лимита " + domain::money(*alert.custom_limit));
  return reasons;
}

std::vector<std::string> alert_detail_lines(const RadarAlert& alert) {
  const double units = whole_units(alert.amount);
  // An amount of 1.9 is cut to 1 and gets no lines for the whole lot.
  const bool several = units > 1;
  std::vector<std::string> lines;
  lines.push_back("Выкуп за 1 шт.: " + domain::money(alert.cheapest));
  if (several) {
    lines.push_back("Количество: " + whole_part_text(units) + " шт.");
    if (alert.total_buyout) lines.push_back("Выкуп всего лота: " + domain::money(*alert.total_buyout));
  }
  if (alert.median) {
    // Negative when the cheapest lot costs more than the median, which an alert raised by the
    // limit alone allows.
    const double difference = *alert.median - alert.cheapest;
    lines.push_back("Медиана: " + domain::money(*alert.median));
    lines.push_back("Разница: " + domain::money(difference) + "/шт.");
    if (several) lines.push_back("Разница на весь лот: " + domain::money(difference * units));
  }
  const std::vector<std::string> reasons = alert_reasons(alert);
  if (!reasons.empty()) {
    std::string line = "Сигнал: ";
    for (std::size_t i = 0; i < reasons.size(); ++i) line += (i ? " + " : "") + reasons[i];
    lines.push_back(line);
  }
  return lines;
}

std::string alert_details(const RadarAlert& alert) {
  std::string text;
  for (const std::string& line : alert_detail_lines(alert)) {
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

// A 500 x 300 window on a 1920 x 1080 screen goes to x = 1920 - 500 - 25 = 1395 and y = 1080 - 300
// - 70 = 710.
AlertPlace alert_place(int screen_width, int screen_height, int window_width, int window_height) {
  return {std::max(0, screen_width - window_width - ALERT_RIGHT_GAP),
          std::max(0, screen_height - window_height - ALERT_BOTTOM_GAP)};
}

}  // namespace kr::radar
