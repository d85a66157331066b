// The auction-fact files the scan keeps: the tradeability cache (items confirmed to trade on the auction),
// the list of catalogue items with a market, and the error log of the last scan. Owns the cache and its
// changed flag under one mutex; shows nothing and ignores every write failure (the files are caches).
//
//   tradeability_cache.json  {"gdj6": {"state": "market", "reason": "sales_history", "updated": 1714000000}}
//   market_items.json        {"generated_at": 1714000500, "region": "RU", "count": 1, "items": [...]}
//   auction_errors.json      {"generated_at": 1714000500, "region": "RU", "count": 0, "errors": []}
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "auction/client/answers.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::auction {

// The only state ever stored, and the two reasons that confirm it.
inline constexpr std::string_view TRADEABILITY_MARKET = "market";
inline constexpr std::string_view REASON_SALES_HISTORY = "sales_history";
inline constexpr std::string_view REASON_ARTIFACT_SALES_HISTORY = "artifact_sales_history";

// One cache entry; stored as {"state", "reason", "updated"} in that order.
struct TradeabilityEntry {
  std::string state;
  std::string reason;
  std::int64_t updated = 0;  // whole seconds since the Unix epoch

  Json to_json() const;
};

// One failed item of a scan, as the scan hands it over; stored as {"item_id", "name", "category", "stage",
// "type", "http_code", "reason", "message", "body", "index"} in that order.
struct ScanErrorRecord {
  std::string item_id;
  std::string name;
  std::string category;  // empty when the item has none
  std::string stage;     // "history" or "lots": the request that failed
  ApiErrorInfo error;
  std::int64_t index = 0;  // how many items of the scan had finished when this one did, from 1

  Json to_json() const;
};

// What the market-items list reads of one catalogue record.
struct MarketItemSource {
  std::string_view id;
  std::string_view name;
  std::string_view category;
};

struct AuctionFactsPaths {
  std::filesystem::path tradeability_cache_file;
  std::filesystem::path market_items_file;
  std::filesystem::path auction_errors_file;
};

// The key an item id is stored under: its core::text_form, the same as the catalogue's ids (123 and "123"
// name the same entry).
std::string tradeability_key(const Json& item_id);

// Whole seconds since the Unix epoch, truncated, from the system clock.
std::int64_t system_epoch_seconds();

class AuctionFacts {
 public:
  using EpochClock = std::function<std::int64_t()>;

  explicit AuctionFacts(AuctionFactsPaths paths, EpochClock epoch_seconds = system_epoch_seconds);
  AuctionFacts(const AuctionFacts&) = delete;
  AuctionFacts& operator=(const AuctionFacts&) = delete;

  const AuctionFactsPaths& paths() const { return paths_; }

  // Start-up: a missing file leaves the cache as it is; a JSON object becomes the cache whole (entries are
  // not checked); any other JSON value is ignored; an unreadable or invalid file empties the cache. A file
  // that could not be read (core::UserFile) is then never replaced while the program runs: it may hold
  // the facts of many scans. Never reports anything and leaves the changed flag alone.
  void load_tradeability_cache();

  // Records a confirmed item. Same state and reason as stored: nothing changes (the time stays). Otherwise
  // the entry is replaced whole with the current time and the cache is marked changed; a new id goes to
  // the end of the map, a known one keeps its place. Safe from any number of threads.
  void set_tradeability(std::string_view item_id, std::string_view state, std::string_view reason = {});

  bool tradeability_dirty() const;

  // Writes the whole cache; on success clears the changed flag unless the cache changed while it was
  // being written (that change is then written by the next save). Write failures (and a file held since
  // its read failed) are ignored and keep the flag. Workers never wait for the disk: the cache is copied
  // under the lock and written outside it.
  void save_tradeability_cache();

  // Writes the items of `item_database` (catalogue order) whose cache entry has the state "market", sorted
  // stably by lower-cased name, with the given region. Write failures are ignored.
  void save_market_items_file(std::span<const MarketItemSource> item_database, std::string_view region);
  // The same over any sequence of catalogue records with text members `id`, `name` and `category`.
  template <class Records>
  void save_market_items_file(const Records& item_database, std::string_view region) {
    std::vector<MarketItemSource> sources;
    for (const auto& record : item_database) sources.push_back({record.id, record.name, record.category});
    save_market_items_file(std::span<const MarketItemSource>(sources), region);
  }

  // Writes the scan's error records unchanged and in order (also when there are none). Failures ignored.
  void save_global_error_log(std::span<const ScanErrorRecord> records, std::string_view region);

  // A copy of the cache as stored (item id -> entry, in map order).
  Json tradeability_cache() const;

 private:
  AuctionFactsPaths paths_;
  EpochClock epoch_seconds_;

  mutable std::mutex mutex_;  // guards cache_, dirty_ and changes_
  Json cache_ = Json::object();
  bool dirty_ = false;
  std::uint64_t changes_ = 0;  // counts replacements, so a save knows whether it wrote the latest state

  std::mutex save_mutex_;      // one cache save at a time, so an older copy never lands after a newer one
  core::UserFile cache_file_;  // read once at start-up (before any scan), then written under save_mutex_
};

}  // namespace kr::auction
