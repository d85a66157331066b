// The auction-fact files: tradeability cache, market-items list, scan error log.
#include "auction/client/facts.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/failure.hpp"
#include "core/text.hpp"

namespace kr::auction {

namespace {

// A non-object entry, a missing key or a value that is not text counts as no match instead of
// throwing, because loaded cache entries are kept unchecked.
bool has_text(const Json& entry, std::string_view key, std::string_view expected) {
  if (!entry.is_object()) return false;
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
}

// A stored entry's reason for comparison: missing or null is empty text; other values never match a text.
std::optional<std::string> stored_reason(const Json& entry) {
  if (!entry.is_object()) return std::string();
  const auto it = entry.find("reason");
  if (it == entry.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Json file_header(std::int64_t generated_at, std::string_view region, std::size_t count) {
  Json out = Json::object();
  out["generated_at"] = generated_at;
  out["region"] = std::string(region);
  out["count"] = count;
  return out;
}

void write_ignoring_failure(const std::filesystem::path& path, const Json& value) {
  try {
    core::write_json_file(path, value);
  } catch (const std::exception&) {
    // A cache or log that cannot be written is simply written again after the next scan.
  }
}

}  // namespace

Json TradeabilityEntry::to_json() const {
  Json out = Json::object();
  out["state"] = state;
  out["reason"] = reason;
  out["updated"] = updated;
  return out;
}

Json ScanErrorRecord::to_json() const {
  Json out = Json::object();
  out["item_id"] = item_id;
  out["name"] = name;
  out["category"] = category;
  out["stage"] = stage;
  // The named local keeps the object alive while items() refers to it; looping over a temporary's
  // items() could read a destroyed object.
  const Json error_members = error.to_json();
  for (const auto& [key, value] : error_members.items()) out[key] = value;
  out["index"] = index;
  return out;
}

std::string tradeability_key(const Json& item_id) {
  return core::text_form(item_id);
}

std::int64_t system_epoch_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// cache_file_ is built from paths_, not from the moved-out parameter; this works because paths_ is
// declared first and members are initialised in declaration order.
AuctionFacts::AuctionFacts(AuctionFactsPaths paths, EpochClock epoch_seconds)
    : paths_(std::move(paths)),
      epoch_seconds_(std::move(epoch_seconds)),
      cache_file_(paths_.tradeability_cache_file) {}

void AuctionFacts::load_tradeability_cache() {
  const core::FileRead read = cache_file_.read();
  if (read.status == core::FileRead::Status::missing) return;
  std::optional<Json> loaded;
  if (read.status == core::FileRead::Status::read) {
    try {
      loaded = core::parse_json(read.bytes);
    } catch (const std::exception&) {
      loaded.reset();
    }
  }
  // Taken only after reading and parsing, so the disk is never waited for under the mutex. An
  // empty `loaded` stands for a failed read or invalid JSON alike; a parsed value that is not an
  // object matches neither branch below and leaves the cache untouched.
  std::lock_guard lock(mutex_);
  if (!loaded) {
    cache_ = Json::object();
  } else if (loaded->is_object()) {
    cache_ = std::move(*loaded);
  }
}

void AuctionFacts::set_tradeability(std::string_view item_id, std::string_view state,
                                    std::string_view reason) {
  const std::string key(item_id);
  std::lock_guard lock(mutex_);
  const auto it = cache_.find(key);
  // A stored reason that is not text compares as nullopt, equals nothing and so gets replaced. A
  // stored null reason equals an empty one: {"state": "market", "reason": null} stays as it is
  // when set again without a reason.
  if (it != cache_.end() && has_text(*it, "state", state) && stored_reason(*it) == reason) return;
  // The clock function runs while mutex_ is held, so it must not call back into this object.
  cache_[key] = TradeabilityEntry{std::string(state), std::string(reason), epoch_seconds_()}.to_json();
  dirty_ = true;
  ++changes_;
}

bool AuctionFacts::tradeability_dirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

// Lock order is save_mutex_, then mutex_. The second is held only for the copy and for the final
// flag update, so set_tradeability can run during the write.
void AuctionFacts::save_tradeability_cache() {
  std::lock_guard save_lock(save_mutex_);
  Json copy;
  std::uint64_t written_changes = 0;
  {
    std::lock_guard lock(mutex_);
    copy = cache_;
    written_changes = changes_;
  }
  try {
    cache_file_.write(core::dump_pretty(copy));
  } catch (const std::exception&) {
    return;  // the flag stays set: the next current scan writes the cache again
  }
  std::lock_guard lock(mutex_);
  // If the copy was taken at change 7 and a worker made change 8 during the write, the counts
  // differ and the flag stays set for the next save.
  if (changes_ == written_changes) dirty_ = false;
}

void AuctionFacts::save_market_items_file(std::span<const MarketItemSource> item_database,
                                          std::string_view region) {
  struct Row {
    std::string sort_key;
    Json value;
  };
  std::vector<Row> rows;
  {
    // Held for the whole loop because `it` points into cache_; the rows copy what they need, so
    // sorting and writing happen after the release.
    std::lock_guard lock(mutex_);
    for (const MarketItemSource& record : item_database) {
      std::string id = core::strip(record.id);
      // The lookup uses the stripped id, and the row stores that same form. An id without a cache
      // entry is left out of the list.
      const auto it = cache_.find(id);
      if (it == cache_.end() || !has_text(*it, "state", TRADEABILITY_MARKET)) continue;
      Json row = Json::object();
      row["id"] = id;
      row["name"] = std::string(record.name);
      row["category"] = std::string(record.category);
      const auto reason = it->find("reason");
      // Loaded entries may lack members: a missing reason becomes "" and a missing time becomes
      // null, while a present value is copied whatever its type.
      row["reason"] = reason != it->end() ? *reason : Json("");
      const auto updated = it->find("updated");
      row["updated"] = updated != it->end() ? *updated : Json(nullptr);
      // The lower-cased name is computed once per row, so the sort need not convert names at every
      // comparison.
      rows.push_back({core::to_lower(record.name), std::move(row)});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.sort_key < b.sort_key; });
  Json items = Json::array();
  for (Row& row : rows) items.push_back(std::move(row.value));
  // The count must be read before the next line moves `items` away.
  Json out = file_header(epoch_seconds_(), region, items.size());
  out["items"] = std::move(items);
  write_ignoring_failure(paths_.market_items_file, out);
}

void AuctionFacts::save_global_error_log(std::span<const ScanErrorRecord> records, std::string_view region) {
  // Created as an array explicitly, so that a scan without errors still writes [] rather than
  // null.
  Json errors = Json::array();
  for (const ScanErrorRecord& record : records) errors.push_back(record.to_json());
  Json out = file_header(epoch_seconds_(), region, errors.size());
  out["errors"] = std::move(errors);
  write_ignoring_failure(paths_.auction_errors_file, out);
}

Json AuctionFacts::tradeability_cache() const {
  std::lock_guard lock(mutex_);
  return cache_;
}

}  // namespace kr::auction
