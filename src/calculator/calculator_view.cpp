// The calculator operations of the main window that the rest of the program uses now: the entries' file
// and adding the market view's item. The calculator window itself comes later.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"

namespace kr {

std::vector<calculator::CalculatorEntry> KovraAuctionRadar::load_calculator_items() {
  calculator::CalculatorRead read = calculator::read_calculator_file(calculator_user_file);
  if (read.failure) dialogs.show_error("Калькулятор", "Не удалось прочитать цены:\n" + *read.failure);
  return std::move(read.entries);
}

void KovraAuctionRadar::save_calculator_items() {
  try {
    calculator::write_calculator_file(calculator_user_file, calculator.calculator_items);
  } catch (const std::exception& e) {
    dialogs.show_error("Калькулятор", "Не удалось сохранить цены:\n" + core::message_of(e));
  }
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
  if (!calculator::calculator_holds(calculator.calculator_items, entry.id, entry.name)) {
    calculator.calculator_items.push_back(entry);
    save_calculator_items();
  }
  open_calculator();
}

void KovraAuctionRadar::open_calculator() {}

}  // namespace kr
