// The catalogue as the main window holds it: the state the loader thread publishes once, and the hits the
// search list shows.
#pragma once

#include <memory>
#include <vector>

#include "catalogue/item_record.hpp"

namespace kr::catalogue {

struct SearchState {
  // item_database, item_by_id and database_ready: shared with the loader thread, so a load still running
  // when the window goes never writes into freed memory.
  std::shared_ptr<CatalogueState> catalogue_state = std::make_shared<CatalogueState>();
  std::vector<const ItemRecord*> search_results;  // the hits shown in the search list, in row order
};

}  // namespace kr::catalogue
