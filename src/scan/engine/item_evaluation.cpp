/*
 * Judges one item by comparing its current lots with its past sales and keeping those far enough
 * below the median unit price with enough estimated profit. An ordinary item reads its history
 * first and asks for lots only when there are enough sales. An artefact reads its lots first,
 * because the signatures on offer decide which sales to collect. Both paths end in judge, and a
 * failure in either comes back as an error record without deals.
 */
#include "scan/engine/item_evaluation.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "auction/client/answers.hpp"
#include "auction/client/endpoints.hpp"
#include "core/failure.hpp"

namespace kr::scan::engine {
namespace {

using core::Json;

// The Python type name of a JSON value, for the failure of reading a record that is none.
std::string type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "NoneType";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "int";
    case Json::value_t::number_float:
      return "float";
    case Json::value_t::string:
      return "str";
    case Json::value_t::array:
      return "list";
    default:
      return "dict";
  }
}

// Passes an object through and throws for anything else. The exception reaches run(), so a single
// malformed lot or sale turns the whole item into an error; a null record reads "'NoneType' object
// has no attribute 'get'".
const Json& record_of(const Json& v) {
  if (!v.is_object())
    throw core::Failure("AttributeError", "'" + type_name(v) + "' object has no attribute 'get'");
  return v;
}

// The pointer refers into `record` and is valid only as long as that is. nullptr means the key is
// missing, which differs from a key holding null.
const Json* member(const Json& record, std::string_view key) {
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

// A missing, unreadable or zero amount counts as 1. A negative one is returned as it is and
// refused by the callers.
double amount_of(const Json& record) {
  const Json* raw = member(record, "amount");
  if (!raw) return 1;
  const auto n = auction::to_number(*raw);
  return !n || *n == 0 ? 1 : *n;
}

// The unit price of a sale that counts, or no value.
std::optional<double> sale_unit_price(const Json& sale) {
  const Json& record = record_of(sale);
  std::optional<double> price;
  // The first key with a truthy value decides, in this order; later keys are not tried even if
  // that value does not read as a number.
  for (std::string_view key : {"price", "buyoutPrice", "finalPrice"}) {
    const Json* raw = member(record, key);
    if (raw && core::is_truthy(*raw)) {
      price = auction::to_number(*raw);  // a value that does not read leaves the sale without a price
      break;
    }
  }
  const double amount = amount_of(record);
  // Written as !(x > 0) so that NaN is refused too. A sale of 4 pieces for 1000 then gives 250
  // each.
  if (!price || !(*price > 0) || !(amount > 0)) return std::nullopt;
  return *price / amount;
}

struct UsableLot {
  double unit = 0;
  double buyout = 0;
  double amount = 1;
};

// Only buyoutPrice counts here, so a lot without a positive one gives no value. The total buyout
// is kept beside the unit price for the deal.
std::optional<UsableLot> usable_lot(const Json& lot) {
  const Json& record = record_of(lot);
  const Json* raw = member(record, "buyoutPrice");
  const std::optional<double> buyout = raw ? auction::to_number(*raw) : std::nullopt;
  const double amount = amount_of(record);
  if (!buyout || !(*buyout > 0) || !(amount > 0)) return std::nullopt;
  return UsableLot{*buyout / amount, *buyout, amount};
}

std::int64_t whole_amount(double amount) {
  const double t = std::trunc(amount);
  // Drops the fraction, so 2.9 gives 2. The bound lies just under the largest 64-bit value, about
  // 9.22e18, because casting a double beyond it is undefined.
  if (!std::isfinite(t) || std::fabs(t) > 9.2e18)
    throw core::Failure("OverflowError", "cannot convert float infinity to integer");
  return static_cast<std::int64_t>(t);
}

// A sale without a readable date adds a price but no date, so the two lists can differ in length
// and must not be paired by index.
struct Sample {
  std::vector<double> prices;
  std::vector<double> dates;
};

// Holds references to the context and the candidate, so both must outlive it. One object serves
// one run, since stage_ is not reset.
class Evaluation {
 public:
  Evaluation(const EvaluationContext& context, const Candidate& item, int threshold, std::int64_t min_profit)
      : ctx_(context), item_(item), threshold_(threshold), min_profit_(min_profit) {}

  ItemScanOutcome run() {
    ItemScanOutcome outcome;
    outcome.name = item_.name;
    const bool artefact = global_category_group(item_) == "artefact";
    try {
      if (artefact)
        artefact_item(outcome);
      else
        ordinary_item(outcome);
    } catch (...) {
      // Clears what was gathered before the failure, so an item that fails halfway delivers no
      // deals. A tradeability fact already reported is not taken back.
      outcome.market = false;
      outcome.skipped = 0;
      outcome.results.clear();
      auction::ScanErrorRecord error;
      error.item_id = item_.id;
      error.name = item_.name;
      error.category = item_.category;
      // Names the request or the reading that was under way when the exception came.
      error.stage = stage_;
      error.error = auction::describe_api_exception(std::current_exception());
      outcome.error = std::move(error);
    }
    return outcome;
  }

 private:
  Json history_page(std::size_t offset, bool additional) {
    Json params = {{"limit", PAGE_LIMIT}, {"offset", offset}};
    if (additional) params["additional"] = "true";
    return ctx_.api_request(auction::history_endpoint(ctx_.region, item_.id), params);
  }
  Json lots_page(bool additional) {
    // Asks for a single page from offset 0, cheapest buyout first; no further lots are fetched for
    // the item.
    Json params = {{"limit", PAGE_LIMIT}, {"offset", 0}, {"sort", "buyout_price"}, {"order", "asc"}};
    if (additional) params["additional"] = "true";
    return ctx_.api_request(auction::lots_endpoint(ctx_.region, item_.id), params);
  }

  // The deal rule for one usable lot at `position`; appends a deal to `results` when it is one.
  void judge(const Json& lot, std::size_t position, const UsableLot& usable, const Sample& sample,
             double median, const std::vector<double>& competing, const std::optional<ArtifactSignature>& sig,
             std::vector<GlobalDeal>& results) {
    (void)lot;
    const double per = usable.unit;
    // With a median of 200 and a unit price of 150 this is -25, which passes a threshold of 20
    // because -25 <= -20. The median cannot be 0, as only positive unit prices enter a sample.
    const double dev = (per - median) / median * 100;
    DealQuality quality =
        deal_quality(sample.prices, sample.dates, competing, per, usable.amount, ctx_.epoch_now());
    const double difference_total = quality.net_estimate;
    // Both limits are inclusive, and both must hold: a lot far below the median is still dropped
    // if its net estimate misses the minimum profit.
    if (!(dev <= -threshold_ && difference_total >= static_cast<double>(min_profit_))) return;
    GlobalDeal deal;
    deal.id = item_.id;
    deal.name = item_.name;
    deal.cheapest = per;
    deal.median = median;
    deal.deviation = dev;
    deal.amount = whole_amount(usable.amount);
    deal.total_buyout = usable.buyout;
    deal.difference_total = difference_total;
    deal.history_count = static_cast<std::int64_t>(sample.prices.size());
    deal.lot_index = static_cast<std::int64_t>(position);
    // The presence of a signature is what makes the deal an artefact one; ordinary_item passes
    // none.
    deal.is_artifact = sig.has_value();
    if (sig) {
      deal.qlt = sig->qlt;
      deal.ptn = sig->ptn;
      deal.quality = artifact_quality_label(sig->qlt);
    }
    deal.stats = std::move(quality);
    results.push_back(std::move(deal));
  }

  void ordinary_item(ItemScanOutcome& outcome) {
    const Json answer = history_page(0, false);
    Sample hp;
    for (const Json& sale : auction::extract_list(answer, auction::SALE_LIST_KEYS)) {
      const auto unit = sale_unit_price(sale);
      if (!unit) continue;
      hp.prices.push_back(*unit);
      if (const auto t = sale_timestamp(sale, ctx_.epoch_now())) hp.dates.push_back(*t);
    }
    if (hp.prices.empty()) {
      outcome.market = false;
      outcome.skipped = 1;
      return;
    }
    // One countable sale is enough to report the item as traded, even if there are too few sales
    // below to judge its lots.
    ctx_.set_tradeability(item_.id, auction::TRADEABILITY_MARKET, auction::REASON_SALES_HISTORY);
    outcome.market = true;
    if (hp.prices.size() < MIN_ORDINARY_SALES) {
      outcome.skipped = 1;
      return;
    }
    const double median = median_of(hp.prices);
    // Set before the request, so that a failure in the request itself is already filed under lots.
    stage_ = "lots";
    const Json lots_answer = lots_page(false);
    const Json& lots = auction::extract_list(lots_answer, auction::LOT_LIST_KEYS);
    std::vector<std::pair<std::size_t, double>> active_prices;
    // Runs parallel to lots, with an empty entry for an unusable lot, so that i remains the lot's
    // position in the answer.
    std::vector<std::optional<UsableLot>> usable;
    for (std::size_t i = 0; i < lots.size(); ++i) {
      usable.push_back(usable_lot(lots[i]));
      if (usable.back()) active_prices.emplace_back(i, usable.back()->unit);
    }
    for (std::size_t i = 0; i < lots.size(); ++i) {
      if (!usable[i]) continue;
      // A lot is compared with all other usable lots but not with itself: with units 10, 12 and
      // 15, the one at 12 competes against 10 and 15.
      std::vector<double> competing;
      for (const auto& [pos, unit] : active_prices)
        if (pos != i) competing.push_back(unit);
      judge(lots[i], i, *usable[i], hp, median, competing, std::nullopt, outcome.results);
    }
    // Lots that were present but unusable do not count as skipped; only an empty list does.
    outcome.skipped = lots.empty() ? 1 : 0;
  }

  void artefact_item(ItemScanOutcome& outcome) {
    stage_ = "lots";
    const Json lots_answer = lots_page(true);
    const Json& lots = auction::extract_list(lots_answer, auction::LOT_LIST_KEYS);
    std::vector<std::optional<ArtifactSignature>> lot_sigs;
    std::set<ArtifactSignature> active_signatures;
    for (const Json& lot : lots) {
      lot_sigs.push_back(artifact_signature(lot));
      if (lot_sigs.back()) active_signatures.insert(*lot_sigs.back());
    }
    // Without a signature there is no group to collect sales for, so no history is requested. The
    // item keeps its market mark, but no tradeability fact is reported.
    if (active_signatures.empty()) {
      outcome.market = true;
      outcome.skipped = 1;
      return;
    }
    std::map<ArtifactSignature, Sample> groups;
    // Creates an empty sample for each signature on offer. Sales of other signatures find no group
    // below and are ignored, and groups.at() finds an entry for each lot that has a signature.
    for (const auto& sig : active_signatures) groups[sig];
    stage_ = "history";
    // Paging can stop early only when every group has reached its own target; one rare signature
    // keeps it going up to the page limit.
    auto all_full = [&] {
      for (const auto& [sig, sample] : groups)
        if (sample.prices.size() < target_for(sig)) return false;
      return true;
    };
    for (int page = 0; page < MAX_HISTORY_PAGES; ++page) {
      const Json answer = history_page(static_cast<std::size_t>(page) * PAGE_LIMIT, true);
      const Json& sales = auction::extract_list(answer, auction::SALE_LIST_KEYS);
      if (sales.empty()) break;
      for (const Json& sale : sales) {
        const auto sig = artifact_signature(sale);
        if (!sig) continue;
        const auto group = groups.find(*sig);
        // A full group takes no more sales, so its sample holds the first ones in the order of the
        // answers.
        if (group == groups.end() || group->second.prices.size() >= target_for(*sig)) continue;
        const auto unit = sale_unit_price(sale);
        if (!unit) continue;
        group->second.prices.push_back(*unit);
        if (const auto t = sale_timestamp(sale, ctx_.epoch_now())) group->second.dates.push_back(*t);
      }
      // A page with fewer sales than asked for is the last one, so another request would be
      // wasted.
      if (all_full() || sales.size() < PAGE_LIMIT) break;
    }
    bool any = false;
    for (const auto& [sig, sample] : groups) any = any || !sample.prices.empty();
    if (!any) {
      outcome.market = false;
      outcome.skipped = 1;
      return;
    }
    ctx_.set_tradeability(item_.id, auction::TRADEABILITY_MARKET, auction::REASON_ARTIFACT_SALES_HISTORY);
    outcome.market = true;
    outcome.skipped = 0;

    // Prices are kept apart by signature, so a lot competes only with lots of the same quality and
    // upgrade.
    std::map<ArtifactSignature, std::vector<std::pair<std::size_t, double>>> active_prices;
    std::vector<std::optional<UsableLot>> usable(lots.size());
    for (std::size_t i = 0; i < lots.size(); ++i) {
      if (!lot_sigs[i]) continue;
      usable[i] = usable_lot(lots[i]);
      if (usable[i]) active_prices[*lot_sigs[i]].emplace_back(i, usable[i]->unit);
    }
    for (std::size_t i = 0; i < lots.size(); ++i) {
      if (!lot_sigs[i]) continue;
      const Sample& sample = groups.at(*lot_sigs[i]);
      // Lots of a thinly sold signature are passed over one by one, while the item itself still
      // counts as evaluated.
      if (sample.prices.size() < MIN_ARTIFACT_SAMPLE) continue;
      const double median = median_of(sample.prices);
      if (!usable[i]) continue;
      std::vector<double> competing;
      for (const auto& [pos, unit] : active_prices[*lot_sigs[i]])
        if (pos != i) competing.push_back(unit);
      judge(lots[i], i, *usable[i], sample, median, competing, lot_sigs[i], outcome.results);
    }
  }

  const EvaluationContext& ctx_;
  const Candidate& item_;
  const int threshold_;
  const std::int64_t min_profit_;
  // The initial value suits ordinary_item, which starts with the history; artefact_item overwrites
  // it first.
  std::string stage_ = "history";
};

}  // namespace

// Sets how many sales are collected for a signature: 20 for qlt 5 and 50 for the rest. It is a
// ceiling; MIN_ARTIFACT_SAMPLE is the floor for judging.
std::size_t target_for(const ArtifactSignature& sig) {
  return sig.qlt == 5 ? 20 : 50;
}

// Builds a separate Evaluation for each call, so pool threads share only the context and the
// functions it holds.
ItemScanOutcome _scan_one_global_item(const EvaluationContext& context, const Candidate& item, int threshold,
                                      std::int64_t min_profit) {
  return Evaluation(context, item, threshold, min_profit).run();
}

}  // namespace kr::scan::engine
