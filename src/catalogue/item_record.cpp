/*
 * Builds the id map over a fixed record vector and hands one finished catalogue to reading
 * threads. Both constructors fill records_ before index() takes addresses into it, so that vector
 * must not grow afterwards. publish() stores the catalogue before releasing its address, which
 * catalogue() loads with acquire.
 */
#include "catalogue/item_record.hpp"

#include <stdexcept>

#include "core/text.hpp"

namespace kr::catalogue {

Catalogue::Catalogue(std::vector<ItemRecord> records) : records_(std::move(records)) {
  lower_names_.reserve(records_.size());
  for (const ItemRecord& r : records_) lower_names_.push_back(core::to_lower(r.name));
  index();
}

Catalogue::Catalogue(std::vector<ItemRecord> records, std::vector<std::string> lower_names)
    : records_(std::move(records)), lower_names_(std::move(lower_names)) {
  // search_items uses one index for both vectors, so a shorter name list would be read past its
  // end.
  if (lower_names_.size() != records_.size())
    throw std::invalid_argument("Catalogue: one lower-cased name per record is needed");
  index();
}

void Catalogue::index() {
  by_id_.reserve(records_.size());
  for (const ItemRecord& r : records_) by_id_[r.id] = &r;  // the later record of an id wins
}

const ItemRecord* Catalogue::find(const std::string& id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

const Catalogue& CatalogueState::catalogue() const noexcept {
  static const Catalogue empty;
  const Catalogue* published = published_.load(std::memory_order_acquire);
  return published ? *published : empty;
}

void CatalogueState::publish(Catalogue catalogue) {
  // The exchange lets a single caller through even when two race, so owned_ is not replaced under
  // readers holding references.
  if (claimed_.exchange(true)) throw std::logic_error("the catalogue is published only once");
  owned_ = std::make_unique<const Catalogue>(std::move(catalogue));
  published_.store(owned_.get(), std::memory_order_release);
}

}  // namespace kr::catalogue
