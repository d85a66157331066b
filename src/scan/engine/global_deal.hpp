// What the scan finds: one deal lot (GlobalDeal, with its keys in the order every reader expects), the
// outcome of evaluating one item, and the identity of a deal across scans (DealFingerprint). Pure.
//
//   ordinary: {"id", "name", "cheapest", "median", "deviation", "amount", "total_buyout", "difference_total",
//              "history_count", "lot_index", "is_artifact": false, "quality": "", "ptn": null, <DealQuality>}
//   artefact: {..., "is_artifact": true, "qlt": 5, "ptn": 12, "quality": "Легендарный", <DealQuality>}
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auction/client/facts.hpp"
#include "core/json.hpp"
#include "scan/engine/deal_stats.hpp"

namespace kr::scan::engine {

struct GlobalDeal {
  std::string id;
  std::string name;
  double cheapest = 0;   // unit buyout price of this lot
  double median = 0;     // median unit price of the sales behind it
  double deviation = 0;  // (cheapest - median) / median * 100, not rounded
  std::int64_t amount = 1;
  double total_buyout = 0;
  double difference_total = 0;  // = quality.net_estimate
  std::int64_t history_count = 0;
  std::int64_t lot_index = 0;  // position in the answer's list of lots, from 0
  bool is_artifact = false;
  std::string quality;              // artefact quality name, "" for ordinary items
  std::optional<std::int64_t> qlt;  // artefacts only (ordinary deals have no such key)
  std::optional<std::int64_t> ptn;  // artefacts: upgrade level; ordinary: empty (null)
  DealQuality stats;                // resale_estimate, net_estimate, confidence, sales_per_day, price_spread

  core::Json to_json() const;
  bool operator==(const GlobalDeal&) const = default;
};

struct ItemScanOutcome {
  std::string name;
  bool market = false;  // the item is taken as trading on the auction
  int skipped = 0;      // 1: left unevaluated (too few sales, no lots, no usable signature)
  std::vector<GlobalDeal> results;
  std::optional<auction::ScanErrorRecord> error;  // index not set here
};

// The identity of a deal: item id, quality (-1 without), upgrade (0 without), unit price to the hundredth
// (halves to even) and amount (1 for 0).
struct DealFingerprint {
  std::string id;
  std::int64_t qlt = -1;
  std::int64_t ptn = 0;
  double price = 0;
  std::int64_t amount = 1;
  bool operator==(const DealFingerprint&) const = default;
};

DealFingerprint _global_deal_fingerprint(const GlobalDeal& r);

}  // namespace kr::scan::engine

template <>
struct std::hash<kr::scan::engine::DealFingerprint> {
  std::size_t operator()(const kr::scan::engine::DealFingerprint& f) const noexcept {
    std::size_t h = std::hash<std::string>()(f.id);
    for (std::size_t v : {std::hash<std::int64_t>()(f.qlt), std::hash<std::int64_t>()(f.ptn),
                          std::hash<double>()(f.price), std::hash<std::int64_t>()(f.amount)})
      h = h * 1000003u ^ v;
    return h;
  }
};
