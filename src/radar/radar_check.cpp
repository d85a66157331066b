/*
 * Checks watched items one after another against the auction and gathers their results and new
 * alerts in one outcome. The watchlist is first copied into plain items, so the check itself reads
 * no JSON records of it. For an item that is no artefact, lots and sales are fetched and
 * summarised, the signals are derived, and an alert is added if its key is new to the shared set.
 * A failing item gets an error result and the loop goes on with the next.
 */
#include "radar/radar_check.hpp"

#include <charconv>
#include <cstdlib>
#include <exception>

#include "auction/client/answers.hpp"
#include "auction/client/endpoints.hpp"
#include "core/text.hpp"
#include "radar/watchlist_file.hpp"

namespace kr::radar {

std::vector<RadarItem> take_snapshot(const std::vector<core::Json>& watchlist) {
  std::vector<RadarItem> items;
  items.reserve(watchlist.size());
  for (const core::Json& record : watchlist) {
    const auto id = watch_item_id(record);
    if (!id) continue;  // nothing to ask the auction for
    RadarItem item;
    item.id = *id;
    // A record without a "name" key goes by its id.
    item.name = record.contains("name") ? watch_item_name(record) : *id;
    item.max_buy_price = watch_item_limit(record);
    items.push_back(std::move(item));
  }
  return items;
}

// Matches at the start of the category or right after a slash: "artefact/x" and "misc/artefacts"
// count, "my_artefact" does not.
bool is_artifact_category(std::string_view category) {
  const std::string lower = core::to_lower(category);
  return lower.starts_with("artefact") || lower.find("/artefact") != std::string::npos;
}

bool is_artifact_item(const catalogue::Catalogue& catalogue, const std::string& item_id) {
  const catalogue::ItemRecord* record = catalogue.find(item_id);
  // An id the catalogue does not know counts as no artefact.
  return record && is_artifact_category(record->category);
}

double round_cents(double value) {
  // Printing with two decimals rounds the exact binary value (a true tie goes to the even digit); reading
  // the text back gives the nearest double, as rounding a decimal does.
  char buffer[512];
  // 0.125 is an exact tie and gives 0.12; 1.005 is stored slightly below its written value and
  // gives 1.0.
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (printed.ec != std::errc()) return value;
  double rounded = value;
  std::from_chars(buffer, printed.ptr, rounded);
  return rounded;
}

// Holds what makes an alert new: a price that differs in cents, another threshold or another limit
// gives a different key for the same item.
AlertKey alert_key(const std::string& item_id, double cheapest, int threshold,
                   std::optional<double> custom_limit) {
  AlertKey key{item_id, round_cents(cheapest), threshold, std::nullopt};
  // A limit of zero gets the same key as no limit.
  if (custom_limit && *custom_limit != 0) key.custom_limit = round_cents(*custom_limit);
  return key;
}

RadarResult checked_result(const market::MarketSummary& summary, std::optional<double> custom_limit,
                           int threshold) {
  RadarResult result;
  result.median = summary.median;
  result.cheapest = summary.cheapest;
  result.deviation = summary.deviation;
  // Without lots the amount and the total buyout keep their defaults.
  if (!summary.lots.empty()) {
    result.amount = static_cast<double>(summary.lots.front().amount);
    result.total_buyout = summary.lots.front().buyout;
  }
  result.custom_limit = custom_limit;
  // The deviation is negative below the median and the bound is inclusive: with a threshold of 15,
  // -15 signals and -14.9 does not.
  result.percent_signal = summary.deviation && summary.cheapest && summary.median &&
                          *summary.deviation <= -static_cast<double>(threshold);
  // Needs no median, so an item without one can still signal; a price equal to the limit counts.
  result.limit_signal = custom_limit && summary.cheapest && *summary.cheapest <= *custom_limit;
  return result;
}

namespace {

// Keeps one result for each id, in the order the ids first came. A later result for the same id,
// as when the watchlist names an item twice, replaces the earlier one in its place.
void put_result(RadarOutcome& outcome, const std::string& item_id, RadarResult result) {
  for (auto& [id, kept] : outcome.results) {
    if (id == item_id) {
      kept = std::move(result);
      return;
    }
  }
  outcome.results.emplace_back(item_id, std::move(result));
}

RadarResult failure_form(std::exception_ptr failure) {
  const auction::ApiErrorInfo info = auction::describe_api_exception(failure);
  RadarResult result;
  result.error = info.type + ": " + info.message;
  return result;
}

// Lots, sales, summary, signals and the alert of one item that is no artefact.
void check_item(const RadarItem& item, const RadarCheckContext& context, RadarOutcome& outcome) {
  // An exception from either request leaves this function before the item is counted as checked;
  // the worker turns it into an error result.
  const core::Json lots_answer =
      context.api_request(auction::lots_endpoint(context.region, item.id),
                          {{"limit", 200}, {"offset", 0}, {"sort", "buyout_price"}, {"order", "asc"}});
  const core::Json sales_answer = context.api_request(auction::history_endpoint(context.region, item.id),
                                                      {{"limit", 200}, {"offset", 0}});
  const market::MarketSummary summary =
      market::calculate_market(auction::extract_list(lots_answer, auction::LOT_LIST_KEYS),
                               auction::extract_list(sales_answer, auction::SALE_LIST_KEYS));
  ++outcome.checked;
  // Read once, so the signal and the alert key use the same threshold even if the setting changes
  // meanwhile.
  const int threshold = context.shared->radar_threshold.load();
  RadarResult result = checked_result(summary, item.max_buy_price, threshold);
  if (result.percent_signal || result.limit_signal) {
    // insert reports false for a key already present, so an unchanged deal raises no second alert.
    // Both signals require a cheapest price, which makes reading it here valid.
    if (context.shared->radar_alerted
            .insert(alert_key(item.id, *result.cheapest, threshold, result.custom_limit))
            .second) {
      outcome.alerts.push_back({item.id, item.name, *result.cheapest, result.median, result.deviation,
                                result.amount, result.total_buyout, result.custom_limit,
                                result.percent_signal, result.limit_signal});
    }
  }
  // Moved only now, because the key and the alert above still read from it.
  put_result(outcome, item.id, std::move(result));
  // Reached only after a completed check; artefacts and failed items go on without a pause.
  if (context.pause) context.pause(ITEM_PAUSE_SECONDS);
}

}  // namespace

RadarOutcome _radar_worker(const std::vector<RadarItem>& items, bool scheduled,
                           const RadarCheckContext& context) {
  RadarOutcome outcome;
  outcome.scheduled = scheduled;
  try {
    for (const RadarItem& item : items) {
      // Switching the radar off ends a scheduled round before its next item, while other rounds
      // ignore the switch. Results gathered so far are still returned.
      if (scheduled && !context.shared->radar_enabled.load()) break;
      if (context.abandoned && context.abandoned()) break;
      // An artefact is marked without any request and is not counted as checked.
      if (context.is_artifact && context.is_artifact(item.id)) {
        RadarResult artefact;
        artefact.artifact = true;
        put_result(outcome, item.id, std::move(artefact));
        continue;
      }
      // This inner try keeps a failure to its own item; the outer one would end the whole round.
      try {
        check_item(item, context, outcome);
      } catch (...) {
        put_result(outcome, item.id, failure_form(std::current_exception()));
      }
    }
  } catch (...) {
    // Out of memory or a failing artefact test: hand over what is there, so the radar never stays busy.
  }
  return outcome;
}

}  // namespace kr::radar
