/*
 * Turns a found deal into the JSON object given to its readers, and into the key that recognises
 * the same deal in a later scan.
 */
#include "scan/engine/global_deal.hpp"

namespace kr::scan::engine {

core::Json GlobalDeal::to_json() const {
  core::Json j = core::Json::object();
  j["id"] = id;
  j["name"] = name;
  j["cheapest"] = cheapest;
  j["median"] = median;
  j["deviation"] = deviation;
  j["amount"] = amount;
  j["total_buyout"] = total_buyout;
  j["difference_total"] = difference_total;
  j["history_count"] = history_count;
  j["lot_index"] = lot_index;
  j["is_artifact"] = is_artifact;
  // An absent value becomes null, so its key is still written.
  auto optional_whole = [](const std::optional<std::int64_t>& v) {
    return v ? core::Json(*v) : core::Json();
  };
  // An ordinary deal gets no qlt key at all, and its quality comes before ptn.
  if (is_artifact) {
    j["qlt"] = optional_whole(qlt);
    j["ptn"] = optional_whole(ptn);
    j["quality"] = quality;
  } else {
    j["quality"] = quality;
    j["ptn"] = optional_whole(ptn);
  }
  j["resale_estimate"] = stats.resale_estimate;
  j["net_estimate"] = stats.net_estimate;
  j["confidence"] = stats.confidence;
  j["sales_per_day"] = stats.sales_per_day ? core::Json(*stats.sales_per_day) : core::Json();
  j["price_spread"] = stats.price_spread;
  return j;
}

DealFingerprint _global_deal_fingerprint(const GlobalDeal& r) {
  DealFingerprint f;
  f.id = r.id;
  f.qlt = r.qlt ? *r.qlt : -1;
  f.ptn = r.ptn.value_or(0);
  // Rounding keeps tiny differences from making a new deal: 33.3333 and 33.3312 both give 33.33.
  f.price = r.cheapest != 0 ? round_half_even(r.cheapest, 2) : 0.0;
  f.amount = r.amount != 0 ? r.amount : 1;
  return f;
}

}  // namespace kr::scan::engine
