// The calculator window: the search with its result and quality boxes and the two add buttons, one row per
// entry (icon, name, price, quantity, line sum, remove) and the total. Prices live in the entries (the main
// window's list, saved at every keystroke); quantities live in this window only. The main window holds one
// and raises and refreshes it when it is opened again.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calculator/calculator_file.hpp"
#include "calculator/calculator_icons.hpp"
#include "catalogue/item_record.hpp"
#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::calculator {

// What the window uses of the main window object.
struct CalculatorHost {
  std::vector<CalculatorEntry>* items = nullptr;   // calculator_items
  std::optional<IconIndex>* icon_paths = nullptr;  // _calculator_icon_paths, built on first need
  std::shared_ptr<const catalogue::CatalogueState> catalogue;
  std::vector<std::filesystem::path> icon_bases;    // DATABASE_FOLDER, then APP_DIR/assets
  std::function<void(const core::Json&)> add_item;  // add_calculator_item
  std::function<void()> save_items;                 // save_calculator_items
  std::function<std::string()> new_id;              // random uuid4 hex; platform's when empty
  ImageLibrary library;                             // image_library(); empty: the toolkit decodes
};

class CalculatorWindow {
 public:
  // Builds the window at paths::top (which must not exist) and its rows. `main_dialogs`: the main
  // window's; the window's own boxes belong to it.
  CalculatorWindow(tk::Tk& gui, core::Dialogs& main_dialogs, CalculatorHost host);
  ~CalculatorWindow();  // deletes the icons' photo images
  CalculatorWindow(const CalculatorWindow&) = delete;
  CalculatorWindow& operator=(const CalculatorWindow&) = delete;

  bool is_open() const;
  // Raises the open window, gives it the focus and rebuilds its rows.
  void raise();

  void search();
  void on_choice();
  void add();
  void add_custom();
  void refresh();      // _calculator_refresh
  void recalculate();  // _calculator_recalculate
  void remove(const std::string& item_id);

  // calculator_image with this window's cache: a photo image name, or no value.
  std::optional<std::string> calculator_image(const std::string& item_id);

  const std::vector<catalogue::ItemRecord>& choices() const { return choices_; }
  const std::map<std::string, std::string>& quantities() const { return quantities_; }
  // The Tcl variable of the search text (tests type into it through the entry).
  const std::string& query_variable() const { return query_var_; }

 private:
  struct Line {
    std::string price_var, qty_var, sum_label;
    std::size_t item = 0;  // index in *host_.items at this refresh
    std::string id;
  };
  std::string make_toplevel();
  void build();
  void price_changed(long generation, std::size_t line);
  void qty_changed(long generation, std::size_t line);
  void clear_row_variables();
  std::string var(const std::string& purpose) const;
  std::optional<std::string> built_in_icon(const BuiltinIcon& icon);
  std::optional<std::string> file_icon(const std::filesystem::path& file);
  std::string next_photo_name();

  tk::Tk& gui_;
  core::Dialogs& main_dialogs_;
  CalculatorHost host_;
  std::string top_;
  std::unique_ptr<core::Dialogs> dialogs_;  // owned by this window
  std::string var_prefix_;
  std::string query_var_, rarity_var_;
  std::vector<catalogue::ItemRecord> choices_;                         // _calculator_choices
  std::map<std::string, std::string> quantities_;                      // _calculator_quantities
  std::vector<Line> lines_;                                            // _calculator_line_values
  std::unordered_map<std::string, std::optional<std::string>> icons_;  // _calculator_icons
  long generation_ = 0;
  int photo_count_ = 0;
  std::string price_command_, qty_command_, remove_command_;
  tk::Scope scope_;  // after what its callbacks use
};

}  // namespace kr::calculator
