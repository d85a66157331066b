// The theme and named ttk styles the main window sets for every window of the program.
#include <gtest/gtest.h>

#include "main_window_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

using StylesTest = test::MainWindowTest;

// Without a theme name, `theme use` only reports the theme in force, so this check changes
// nothing. With a name, as in the last test, it switches.
TEST_F(StylesTest, ThemeIsClam) {
  EXPECT_EQ(gui.call({"ttk::style", "theme", "use"}).str(), "clam");
}

// `ttk::style configure STYLE OPTION` answers with what is set under that very style name in the
// current theme and does not fall back to a parent style. A value that is merely inherited would
// come back empty and fail its row.
TEST_F(StylesTest, ConfiguredOptions) {
  struct Case {
    const char* style;
    const char* option;
    const char* value;
  };
  // The answers are compared as text: fonts by their Tk name, colours by their spelling. The same
  // colour written as `#0A1E2A` would fail here.
  const Case cases[] = {
      {"Treeview", "-background", "#0a1e2a"},
      {"Treeview", "-foreground", "#eaf2f8"},
      {"Treeview", "-fieldbackground", "#0a1e2a"},
      {"Treeview", "-rowheight", "38"},
      {"Treeview", "-font", "kr_font_11"},
      {"Treeview", "-borderwidth", "0"},
      {"Treeview.Heading", "-background", "#123748"},
      {"Treeview.Heading", "-foreground", "#d0dce5"},
      {"Treeview.Heading", "-font", "kr_font_10_bold"},
      {"Treeview.Heading", "-relief", "flat"},
      {"Treeview.Heading", "-padding", "12 12"},
      {"TCombobox", "-padding", "6"},
      {"TCombobox", "-fieldbackground", "#102c3b"},
      {"TCombobox", "-background", "#123a4a"},
      {"TCombobox", "-foreground", "#eef5fa"},
      {"TCombobox", "-arrowsize", "14"},
      {"Vertical.TScrollbar", "-background", "#263544"},
      {"Vertical.TScrollbar", "-troughcolor", "#0a1e2a"},
      {"Vertical.TScrollbar", "-bordercolor", "#0a1e2a"},
      {"Vertical.TScrollbar", "-arrowcolor", "#9fb0bf"},
      {"Horizontal.TScrollbar", "-background", "#263544"},
      {"Horizontal.TScrollbar", "-troughcolor", "#0a1e2a"},
      {"Horizontal.TScrollbar", "-bordercolor", "#0a1e2a"},
      {"Horizontal.TScrollbar", "-arrowcolor", "#9fb0bf"},
      {"Horizontal.TScrollbar", "-lightcolor", "#263544"},
      {"Horizontal.TScrollbar", "-darkcolor", "#263544"},
      {"Radar.Horizontal.TProgressbar", "-troughcolor", "#102c3b"},
      {"Radar.Horizontal.TProgressbar", "-background", "#08a7b9"},
      {"Radar.Horizontal.TProgressbar", "-bordercolor", "#175061"},
      {"Radar.Horizontal.TProgressbar", "-lightcolor", "#08a7b9"},
      {"Radar.Horizontal.TProgressbar", "-darkcolor", "#08a7b9"},
      {"Radar.Horizontal.TProgressbar", "-thickness", "14"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui.call({"ttk::style", "configure", c.style, c.option}).str(), c.value)
        << c.style << " " << c.option;
}

// The drop-down list of a combo box (the threshold's, and every later window's) in the dark palette.
TEST_F(StylesTest, ComboBoxDropDownListsAreDark) {
  // The second combo box is created after the window has applied its settings, so it shows that
  // the colours also reach lists that did not exist at that time.
  for (const std::string& combo : {std::string(ui::paths::threshold), std::string(".later_combo")}) {
    if (combo == ".later_combo") gui.call({"ttk::combobox", combo, "-values", tk::Obj::list({"a", "b"})});
    // Ttk builds the drop-down window on the first call of this procedure, so the list exists only
    // from here on. The list inside it is a classic Tk listbox that ttk styles do not reach, so
    // its colours are read with cget.
    const std::string popdown = gui.call({"ttk::combobox::PopdownWindow", combo}).str();
    const std::string list = popdown + ".f.l";
    EXPECT_EQ(test::cget(list, "-background"), "#102c3b") << combo;
    EXPECT_EQ(test::cget(list, "-foreground"), "#eef5fa") << combo;
    EXPECT_EQ(test::cget(list, "-selectbackground"), "#08a7b9") << combo;
    EXPECT_EQ(test::cget(list, "-selectforeground"), "white") << combo;
  }
}

// `ttk::style map STYLE OPTION` returns all state and value pairs of the option. Comparing the
// whole text therefore also rules out further states: an extra `disabled` pair would make it
// longer.
TEST_F(StylesTest, StateMapsOnlyForTheListedStates) {
  struct Case {
    const char* style;
    const char* option;
    const char* map;
  };
  const Case cases[] = {
      {"Treeview", "-background", "selected #0a8295"},
      {"Treeview", "-foreground", "selected white"},
      {"TCombobox", "-fieldbackground", "readonly #102c3b"},
      {"TCombobox", "-foreground", "readonly #eef5fa"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui.call({"ttk::style", "map", c.style, c.option}).str(), c.map) << c.style << " " << c.option;
  // What a widget in that state shows.
  EXPECT_EQ(gui.call({"ttk::style", "lookup", "Treeview", "-background", "selected"}).str(), "#0a8295");
  // Map and configured value are both #102c3b here. In the Treeview lookup above they differ, and
  // #0a8295 coming back instead of #0a1e2a shows that the map wins.
  EXPECT_EQ(gui.call({"ttk::style", "lookup", "TCombobox", "-fieldbackground", "readonly"}).str(), "#102c3b");
}

// The theme's own light greys would show under the pointer and on an idle scroll bar, hiding the heading
// texts: those states keep the dark colours.
TEST_F(StylesTest, PointerAndIdleStatesKeepTheDarkColours) {
  struct Case {
    const char* style;
    const char* state;
    const char* background;
  };
  // `lookup` gives the effective colour: a map entry for the state or, where there is none, the
  // configured value. The scroll bars' `active` rows are the ones with a colour of their own,
  // #2f4456 in place of #263544.
  const Case cases[] = {
      {"Treeview.Heading", "active", "#123748"},
      {"Treeview.Heading", "pressed", "#123748"},
      {"Vertical.TScrollbar", "disabled", "#263544"},
      {"Vertical.TScrollbar", "active", "#2f4456"},
      {"Horizontal.TScrollbar", "disabled", "#263544"},
      {"Horizontal.TScrollbar", "active", "#2f4456"},
      {"TCombobox", "active", "#123a4a"},
      {"TCombobox", "pressed", "#123a4a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui.call({"ttk::style", "lookup", c.style, "-background", c.state}).str(), c.background)
        << c.style << " " << c.state;
}

// In ttk the part of a style name after its first dot is the parent style. Options set on
// `Radar.Horizontal.TProgressbar` must not appear on `Horizontal.TProgressbar`, which plain
// progress bars use.
TEST_F(StylesTest, AProgressBarThatDoesNotNameTheRadarStyleKeepsTheThemesLook) {
  EXPECT_EQ(gui.call({"ttk::style", "configure", "Horizontal.TProgressbar", "-background"}).str(), "");
  EXPECT_NE(gui.call({"ttk::style", "lookup", "Horizontal.TProgressbar", "-background"}).str(), "#08a7b9");
}

// A Tk whose "clam" theme cannot be selected: ttk::style refuses "theme use clam" while this lives and
// passes every other call on.
class ClamRefused {
 public:
  // The real command has to be moved aside first, as defining the procedure over it would destroy
  // it. `uplevel 1` runs the real command in the caller's frame, and `linsert` keeps each argument
  // one word, so a padding of `12 12` is not split.
  explicit ClamRefused(tk::Tk& gui) : gui_(gui) {
    gui_.call({"rename", "::ttk::style", "::kr_test_real_style"});
    gui_.call({"proc", "::ttk::style", "args",
               "if {$args eq {theme use clam}} {error {theme \"clam\" doesn't exist}}\n"
               "uplevel 1 [linsert $args 0 ::kr_test_real_style]"});
  }
  // Renaming to an empty name deletes the procedure. That must come first, because `rename` fails
  // while the target name is taken.
  ~ClamRefused() {
    gui_.call({"rename", "::ttk::style", ""});
    gui_.call({"rename", "::kr_test_real_style", "::ttk::style"});
  }

 private:
  // Not owned: the interpreter must outlive this object, whose destructor still calls it.
  tk::Tk& gui_;
};

// Ttk keeps style options per theme. After the switch to `default`, what was set on clam no longer
// counts, so the values read below show what make_styles() put on the current theme.
TEST_F(StylesTest, WithoutTheClamThemeTheSameOptionsGoOnTheCurrentTheme) {
  gui.call({"ttk::style", "theme", "use", "default"});
  {
    // The inner scope ends the refusal before the checks, so they and the closing switch to clam
    // reach the real command.
    ClamRefused refused(gui);
    ASSERT_THROW(gui.call({"ttk::style", "theme", "use", "clam"}), tk::TclError);
    window->make_styles();
  }
  EXPECT_EQ(gui.call({"ttk::style", "theme", "use"}).str(), "default");
  EXPECT_EQ(gui.call({"ttk::style", "configure", "Treeview", "-rowheight"}).str(), "38");
  EXPECT_EQ(gui.call({"ttk::style", "configure", "Treeview.Heading", "-background"}).str(), "#123748");
  EXPECT_EQ(gui.call({"ttk::style", "map", "Treeview", "-background"}).str(), "selected #0a8295");
  EXPECT_EQ(gui.call({"ttk::style", "lookup", "TCombobox", "-fieldbackground", "readonly"}).str(), "#102c3b");
  EXPECT_EQ(gui.call({"ttk::style", "configure", "Radar.Horizontal.TProgressbar", "-thickness"}).str(), "14");
  // The theme belongs to the interpreter, not to the window, so it is put back explicitly.
  gui.call({"ttk::style", "theme", "use", "clam"});
}

}  // namespace
}  // namespace kr
