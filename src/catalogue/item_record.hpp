// The item catalogue as the rest of the program reads it: one record per item, the sorted sequence with its
// id map, and the one-time publication that lets any thread read a complete catalogue without a lock.
//
//   item_database: [{"id": "a1", "name": "Аптечка", "category": "medicine"}, ...]
//   item_by_id:    "a1" -> the same record object
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kr::catalogue {

struct ItemRecord {
  std::string id;
  std::string name;
  std::string category;  // empty when the item has none

  bool operator==(const ItemRecord&) const = default;
};

// An immutable catalogue. `item_by_id` points into `item_database`, so the object is never copied (moving
// keeps the records where they are).
class Catalogue {
 public:
  Catalogue() = default;
  // Records in catalogue order. When two records share an id, the map keeps the later one and the sequence
  // keeps both.
  explicit Catalogue(std::vector<ItemRecord> records);
  // The same with the lower-cased names already computed (one per record, same order).
  Catalogue(std::vector<ItemRecord> records, std::vector<std::string> lower_names);

  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  Catalogue(Catalogue&&) = default;
  Catalogue& operator=(Catalogue&&) = default;

  const std::vector<ItemRecord>& item_database() const noexcept { return records_; }
  const std::unordered_map<std::string, const ItemRecord*>& item_by_id() const noexcept { return by_id_; }
  // The record with this id, or nullptr.
  const ItemRecord* find(const std::string& id) const;
  // to_lower(name) of record i at index i; the key of the item search.
  const std::vector<std::string>& lower_names() const noexcept { return lower_names_; }
  std::size_t size() const noexcept { return records_.size(); }
  bool empty() const noexcept { return records_.empty(); }

 private:
  void index();
  std::vector<ItemRecord> records_;
  std::vector<std::string> lower_names_;
  std::unordered_map<std::string, const ItemRecord*> by_id_;
};

// The catalogue attributes of the main window: `item_database`, `item_by_id` and `database_ready`, filled
// once by the loader thread. A reader that sees database_ready() true sees the whole catalogue; a reader
// that does not test the flag sees either the empty initial catalogue or the finished one.
class CatalogueState {
 public:
  CatalogueState() = default;
  CatalogueState(const CatalogueState&) = delete;
  CatalogueState& operator=(const CatalogueState&) = delete;

  bool database_ready() const noexcept { return published_.load(std::memory_order_acquire) != nullptr; }
  // The published catalogue, or an empty one before publication. The reference stays valid as long as
  // this object lives.
  const Catalogue& catalogue() const noexcept;

  // Publishes the finished catalogue; then database_ready() is true. Only once: a second call throws
  // std::logic_error and leaves the first catalogue in place.
  void publish(Catalogue catalogue);

 private:
  std::unique_ptr<const Catalogue> owned_;
  std::atomic<const Catalogue*> published_{nullptr};
  std::atomic<bool> claimed_{false};
};

}  // namespace kr::catalogue
