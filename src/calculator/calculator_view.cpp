// The calculator operations of the main window: the entries' file, adding an entry from outside the
// window, and opening the one calculator window.
#include "app/kovra_auction_radar.hpp"
#include "calculator/calculator_icons.hpp"
#include "core/json_array_file.hpp"

namespace kr {

// A failure is shown but does not stop the caller, which gets the entries of the read result
// either way.
std::vector<calculator::CalculatorEntry> KovraAuctionRadar::load_calculator_items() {
  calculator::CalculatorRead read = calculator::read_calculator_file(calculator_user_file);
  if (read.failure) dialogs.show_error("Калькулятор", "Не удалось прочитать цены:\n" + *read.failure);
  return std::move(read.entries);
}

// The write can throw core::Failure, so it is handed over as a function for core::save_or_tell to
// run.
void KovraAuctionRadar::save_calculator_items() {
  core::save_or_tell(dialogs, "Калькулятор", "Не удалось сохранить цены:\n", [this] {
    calculator::write_calculator_file(calculator_user_file, calculator.calculator_items);
  });
}

void KovraAuctionRadar::add_current_to_calculator() {
  if (!market.current_item_id || market.current_item_id->empty()) {
    dialogs.show_info("Калькулятор", "Сначала выберите предмет.");
    return;
  }
  core::Json item = core::Json::object();
  item["id"] = *market.current_item_id;
  item["name"] = market.current_item_name.value_or("");
  add_calculator_item(item);
}

void KovraAuctionRadar::add_calculator_item(const core::Json& item) {
  const calculator::CalculatorEntry entry = calculator::make_calculator_entry(item);
  // An item already in the list is neither added nor saved again, but the window still opens to
  // show it.
  if (!calculator::calculator_holds(calculator.calculator_items, entry.id, entry.name)) {
    calculator.calculator_items.push_back(entry);
    // Saving writes the whole list, so the entry has to be in it first.
    save_calculator_items();
  }
  // If the window is already open, this raises it, and raise rebuilds the rows with the new entry.
  open_calculator();
}

void KovraAuctionRadar::open_calculator() {
  if (calculator_window && calculator_window->is_open()) {
    calculator_window->raise();
    return;
  }
  // Destroys the old object before the next is built. Assignment alone would construct the new
  // window first, on the same Tk path.
  calculator_window.reset();  // a closed window's object: its scope has closed already
  calculator::CalculatorHost host;
  // The window edits this list in place, so the list must outlive it. The icon index is also lent
  // by pointer, so a later window reuses what an earlier one built.
  host.items = &calculator.calculator_items;
  host.icon_paths = &calculator._calculator_icon_paths;
  host.catalogue = catalogue.catalogue_state;
  host.icon_bases = {setup.database_folder, setup.app_dir / "assets"};
  host.add_item = [this](const core::Json& record) { add_calculator_item(record); };
  host.save_items = [this] { save_calculator_items(); };
  host.library = calculator::image_library();
  calculator_window = std::make_unique<calculator::CalculatorWindow>(gui, dialogs, std::move(host));
}

}  // namespace kr
