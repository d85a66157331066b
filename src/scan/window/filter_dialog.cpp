/*
 * Builds the dialog's Tk widgets and ties its check boxes and bulk buttons to the engine's
 * category switches. A press changes the engine first and then runs changed_, so whatever the
 * owner refreshes from there reads the new state. The engine holds the truth; the Tk variables are
 * a copy for display, one set per dialog. Construction has a fixed order: toplevel, scope,
 * variable stem, widgets, then the first fill of the boxes and the count. Closing the window does
 * not end the object, so both refresh methods check for an open window first.
 */
#include "scan/window/filter_dialog.hpp"

#include "domain/constants.hpp"
#include "scan/window/scanner_window.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_names.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::scan::window {

using namespace ui::widget_names;
namespace pal = ui::palette;

std::string filter_count_text(std::size_t count) {
  return "Будет проверено: " + std::to_string(count) + " предметов";
}

// Members are initialised in the order the class declares them, and scope_ comes last there, so
// gui_ and top_ are ready when make_toplevel() uses them. Declaring scope_ earlier would make it
// read members that are not yet constructed.
FilterDialog::FilterDialog(tk::Tk& gui, std::string top, engine::GlobalScan& engine,
                           std::function<void()> changed)
    : gui_(gui),
      top_(std::move(top)),
      engine_(engine),
      changed_(std::move(changed)),
      scope_(gui_, "filters", make_toplevel()) {
  var_stem_ = scope_.action("vars", [] {});  // a unique stem for the check boxes' variables
  engine_.ensure_global_filter_vars();
  build();
  // Has to follow build(), which sets every box's variable to 0; this puts the engine's real
  // switches in.
  show_switches();
  update_count();
}

FilterDialog::~FilterDialog() {
  // The actions capture this, so their scope is closed before the window and the members go.
  scope_.close();
  try {
    // The toplevel may already be gone, for instance after the done button. A Tcl error is
    // swallowed, because an exception leaving a destructor would end the program.
    if (gui_.call({"winfo", "exists", top_}).as_bool()) gui_.call({"destroy", top_});
  } catch (const tk::TclError&) {
  }
}

// Returns the path so that the window can be created inside the constructor's initialiser list, as
// the argument that scope_ needs.
std::string FilterDialog::make_toplevel() {
  ui::make_toplevel(gui_, top_, pal::SIDEBAR, FILTERS_TITLE, "500x650", 470, 600);
  gui_.call({"wm", "transient", top_, paths::top});
  return top_;
}

void FilterDialog::build() {
  const std::string heading = top_ + ".heading", hint = top_ + ".hint";
  gui_.call({"label", heading, "-text", "⚙ ЧТО СКАНИРОВАТЬ", "-font", font(15, Weight::bold), "-fg", "white",
             "-bg", pal::SIDEBAR});
  gui_.call({"pack", heading, "-anchor", "w", "-padx", 16, "-pady", pair(16, 4)});
  gui_.call({"label", hint, "-text", "Можно оставить одну категорию — например только «Броня».", "-font",
             font(9), "-fg", pal::TEXT_MUTED, "-bg", pal::SIDEBAR});
  gui_.call({"pack", hint, "-anchor", "w", "-padx", 16, "-pady", pair(0, 10)});

  const std::string bulk = top_ + ".bulk";
  gui_.call({"frame", bulk, "-background", pal::SIDEBAR});
  gui_.call({"pack", bulk, "-fill", "x", "-padx", 16, "-pady", pair(0, 8)});
  struct Bulk {
    const char* suffix;
    const char* text;
    const char* bg;
    int before, after;
    void (engine::GlobalScan::*op)();
  };
  // The paddings 0/4, 4/4 and 4/0 leave 8 pixels between neighbouring buttons and none at the
  // outer edges, which keeps the row flush with the frame.
  for (const Bulk& b : {Bulk{FILTER_ALL_SUFFIX, "ВЫБРАТЬ ВСЁ", pal::FILTER_ALL, 0, 4,
                             &engine::GlobalScan::global_filter_select_all},
                        Bulk{FILTER_NONE_SUFFIX, "СНЯТЬ ВСЁ", pal::FILTER_NONE, 4, 4,
                             &engine::GlobalScan::global_filter_clear_all},
                        Bulk{FILTER_DEFAULTS_SUFFIX, "ПО УМОЛЧАНИЮ", pal::FILTER_DEFAULTS, 4, 0,
                             &engine::GlobalScan::global_filter_defaults}}) {
    const std::string path = top_ + b.suffix;
    // The callback outlives this loop, so it captures its own copy of the member pointer and not
    // the reference b.
    const auto op = b.op;
    // The prefix ".bulk." has six characters, so substr(6) turns ".bulk.all" into the action name
    // "all". A suffix under another parent would need another offset.
    ui::make_button(gui_, path,
                    scope_.action(std::string(b.suffix).substr(6),
                                  [this, op] {
                                    (engine_.*op)();
                                    changed_();
                                  }),
                    {"-text", b.text, "-font", font(9, Weight::bold), "-fg", "white", "-bg", b.bg,
                     "-activebackground", b.bg, "-activeforeground", "white", "-pady", 6});
    gui_.call({"pack", path, "-side", "left", "-fill", "x", "-expand", 1, "-padx", pair(b.before, b.after)});
  }

  const std::string boxes = top_ + FILTER_BOXES_SUFFIX;
  gui_.call({"frame", boxes, "-background", pal::SIDEBAR});
  // Only this frame expands vertically, so spare height goes to the boxes, and the count and the
  // done button stay below them.
  gui_.call({"pack", boxes, "-fill", "both", "-expand", 1, "-padx", 16});
  for (const auto& group : domain::GLOBAL_FILTER_LABELS) {
    const std::string key(group.key);
    // Tcl variables are global, so the dialog's own stem keeps two open dialogs from sharing a
    // variable. They agree only because show_switches() fills both from the engine.
    const std::string var = var_stem_ + "_" + key;
    gui_.call({"set", var, 0});
    const std::string box = boxes + "." + key;
    gui_.call({"checkbutton",
               box,
               "-text",
               std::string(group.label),
               "-variable",
               var,
               "-font",
               font(10),
               "-fg",
               "white",
               "-bg",
               pal::SIDEBAR,
               "-activeforeground",
               "white",
               "-activebackground",
               pal::SIDEBAR,
               "-selectcolor",
               pal::ENTRY_DARK,
               "-anchor",
               "w",
               "-command",
               scope_.action("box_" + key, [this, key, var] {
                 // Tk flips the variable before it runs the command, so the value read here is the
                 // new state.
                 engine_.filter_switches().set(key, gui_.call({"set", var}).as_bool());
                 changed_();
               })});
    gui_.call({"pack", box, "-fill", "x", "-pady", 2});
  }

  const std::string count = top_ + FILTER_COUNT_SUFFIX, done = top_ + FILTER_DONE_SUFFIX;
  gui_.call(
      {"label", count, "-text", "", "-font", font(12, Weight::bold), "-fg", pal::CYAN, "-bg", pal::SIDEBAR});
  gui_.call({"pack", count, "-anchor", "w", "-padx", 16, "-pady", pair(8, 5)});
  ui::make_button(gui_, done,
                  scope_.action("done",
                                [this] {
                                  // Destroys the window only; the object stays with its owner.
                                  gui_.call({"destroy", top_});
                                }),
                  {"-text", "ГОТОВО", "-font", font(9, Weight::bold), "-fg", "white", "-bg", pal::ACCENT,
                   "-activebackground", pal::ACCENT_ACTIVE, "-activeforeground", "white", "-pady", 8});
  gui_.call({"pack", done, "-fill", "x", "-padx", 16, "-pady", pair(4, 16)});
  ui::blend_focus_rings(gui_, top_);
}

// Setting a variable from code does not run a check button's command, so this can be called from
// within changed_ without setting off another change.
void FilterDialog::show_switches() {
  if (!is_open()) return;
  for (const auto& group : domain::GLOBAL_FILTER_LABELS)
    gui_.call({"set", var_stem_ + "_" + std::string(group.key),
               engine_.filter_switches().enabled(group.key) ? 1 : 0});
}

void FilterDialog::update_count() {
  // Configuring a label that has been destroyed would raise a Tcl error.
  if (!is_open()) return;
  gui_.call({top_ + FILTER_COUNT_SUFFIX, "configure", "-text",
             filter_count_text(engine_.count_global_filtered_items())});
}

}  // namespace kr::scan::window
