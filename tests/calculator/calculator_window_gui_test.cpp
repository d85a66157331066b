// The calculator window on real Tk, opened from the main window.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "calculator/calculator_paths.hpp"
#include "calculator/calculator_search.hpp"

namespace kr::test {
namespace {

namespace paths = calculator::paths;
using Kind = core::RecordingDialogs::Kind;

// Builds the Tk path of a widget in an entry row, counted from 0: row(1, ".price") is the rows
// container's path followed by ".r1.price".
std::string row(int n, const char* part = "") {
  return std::string(paths::rows) + ".r" + std::to_string(n) + part;
}

class CalculatorWindowTest : public WindowTest {
 protected:
  // Opens the main window on first use, so a test must write its data files before calling this.
  // Later calls reuse that main window and ask it for the calculator again.
  calculator::CalculatorWindow& open() {
    KovraAuctionRadar& w = window_ ? *window_ : open_window();
    w.open_calculator();
    EXPECT_TRUE(w.calculator_window);
    return *w.calculator_window;
  }
  void type(std::string_view entry, const std::string& text) {
    // Replacing the text takes two edits, so whatever follows the field sees it empty before it
    // sees the new text.
    gui.call({entry, "delete", 0, "end"});
    gui.call({entry, "insert", 0, text});
  }
  void choose(int index) {
    gui.call({paths::choices, "current", index});
    // Setting the index from a script does not raise the selection event as a user's pick does, so
    // it is generated by hand; otherwise the quality box would not follow.
    gui.call({"event", "generate", paths::choices, "<<ComboboxSelected>>"});
  }
  std::vector<std::string> values(std::string_view combo) {
    std::vector<std::string> out;
    // The option is read as a Tcl list, which keeps a name with spaces in one piece.
    for (const tk::Obj& v : gui.call({combo, "cget", "-values"}).elements()) out.push_back(v.str());
    return out;
  }
  std::string total() { return cget(std::string(paths::total), "-text"); }
  int entry_rows() {
    // The container has one child that is not an entry row, so an empty calculator gives 1 - 1 =
    // 0.
    return static_cast<int>(gui.call({"winfo", "children", paths::rows}).elements().size()) - 1;
  }
};

TEST_F(CalculatorWindowTest, TheProtoartifactAndACatalogueItemAreAddedOnceWithPricesSaved) {
  calculator::CalculatorWindow& c = open();
  EXPECT_EQ(gui.call({"wm", "title", paths::top}).str(), "Калькулятор закупки — Kovra Radar");
  EXPECT_EQ(gui.call({"wm", "minsize", paths::top}).str(), "700 430");
  EXPECT_EQ(entry_rows(), 0);
  EXPECT_EQ(total(), "ИТОГО: 0 ₽");
  EXPECT_EQ(gui.call({paths::rarity, "get"}).str(), "Без разделения");

  // Nothing chosen yet.
  gui.call({paths::add_button, "invoke"});
  ASSERT_EQ(other_dialogs().size(), 1u);
  EXPECT_EQ(other_dialogs()[0].message, "Найдите и выберите предмет из списка.");
  EXPECT_EQ(other_dialogs()[0].owner, "") << "owned by the main window";

  // Typing alone runs the search. One character gives no results and two are enough.
  type(paths::query, "п");
  EXPECT_TRUE(c.choices().empty());
  type(paths::query, "пр");
  ASSERT_FALSE(c.choices().empty());
  EXPECT_EQ(values(paths::choices).front(), "Протоартефакт");
  // This quality is not offered for the first result, so choosing that result has to move the box
  // to "Обычный".
  gui.call({paths::rarity, "set", "Легендарный"});
  choose(0);
  EXPECT_EQ(gui.call({paths::rarity, "get"}).str(), "Обычный");
  EXPECT_EQ(values(paths::rarity).size(), 5u);
  gui.call({paths::add_button, "invoke"});
  gui.call({paths::add_button, "invoke"});  // the same result again adds nothing
  ASSERT_EQ(entry_rows(), 1);
  EXPECT_EQ(cget(row(0, ".name.label"), "-text"), "Протоартефакт — Обычный");
  // The 36 by 36 size shows that the main window supplies the image library; the toolkit fallback
  // tested below gives 33 by 26 for this picture.
  const std::string icon = cget(row(0, ".name.icon.picture"), "-image");
  ASSERT_FALSE(icon.empty());
  EXPECT_EQ(gui.call({"image", "width", icon}).as_int(), 36);
  EXPECT_EQ(gui.call({"image", "height", icon}).as_int(), 36);

  type(paths::query, "детектор");
  choose(0);
  EXPECT_EQ(gui.call({paths::rarity, "get"}).str(), "Обычный") << "a quality still offered stays";
  // Without a quality the item is added under its plain id, gdj6, with no ":qlt:" part, as the
  // file below shows.
  gui.call({paths::rarity, "set", "Без разделения"});
  gui.call({paths::add_button, "invoke"});
  ASSERT_EQ(entry_rows(), 2);
  EXPECT_EQ(cget(row(1, ".name.icon.picture"), "-text"), "◈") << "no icon file for gdj6";
  EXPECT_EQ(read_data("calculator.json"),
            "[\n  {\n    \"id\": \"calculator:protoartifact:qlt:Обычный\",\n"
            "    \"name\": \"Протоартефакт — Обычный\",\n    \"image_id\": \"calculator:protoartifact\",\n"
            "    \"price\": \"0\"\n  },\n  {\n    \"id\": \"gdj6\",\n"
            "    \"name\": \"Детектор узкого диапазона «Эльбрус»\",\n    \"image_id\": \"gdj6\",\n"
            "    \"price\": \"0\"\n  }\n]");

  // Every keystroke in a price field rewrites the file; quantities are never saved.
  type(row(0, ".price"), "1 500,5");
  EXPECT_NE(read_data("calculator.json").find("\"price\": \"1 500,5\""), std::string::npos);
  type(row(0, ".qty"), "2");
  type(row(1, ".price"), "дорого");
  type(row(1, ".qty"), "3");
  // The price is read with a space between thousands and a decimal comma: 1500.5 * 2 = 3001.
  // "дорого" is not a number and counts as 0, so 0 * 3 adds nothing to the total.
  EXPECT_EQ(cget(row(0, ".sum"), "-text"), "3 001 ₽");
  EXPECT_EQ(cget(row(1, ".sum"), "-text"), "0 ₽");
  EXPECT_EQ(total(), "ИТОГО: 3 001 ₽");
  // The price is saved as typed, even when it cannot be read as a number, so the user's text is
  // not lost.
  EXPECT_NE(read_data("calculator.json").find("\"price\": \"дорого\""), std::string::npos);
  EXPECT_EQ(read_data("calculator.json").find("\"3\""), std::string::npos);
}

TEST_F(CalculatorWindowTest, CustomNamesTheLootFilterAndRemoval) {
  open();
  gui.call({paths::rarity, "set", "Редкий"});
  // The answer is queued before the click because the prompt is answered while the button's
  // command runs.
  dialogs_.script_prompt("  Моя вещь ");
  gui.call({paths::custom_button, "invoke"});
  // The same name in other letter case and with the same quality counts as a duplicate.
  dialogs_.script_prompt("МОЯ ВЕЩЬ");
  gui.call({paths::custom_button, "invoke"});
  // A blank name is dropped without a message, so this prompt is the last dialog recorded.
  dialogs_.script_prompt("   ");
  gui.call({paths::custom_button, "invoke"});
  ASSERT_EQ(entry_rows(), 1);
  EXPECT_EQ(cget(row(0, ".name.label"), "-text"), "Моя вещь — Редкий");
  const auto shown = other_dialogs();
  // Three prompts and one message, in the order prompt, prompt, message, prompt; that puts the
  // duplicate message at index 2.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, Kind::prompt);
  EXPECT_EQ(shown[0].owner, std::string(paths::top));
  EXPECT_EQ(shown[2].kind, Kind::info);
  EXPECT_EQ(shown[2].message, "Этот предмет уже добавлен.");
  EXPECT_EQ(shown[2].owner, std::string(paths::top));
  // A reference to the live list, not a copy, so items[1] below is the entry added afterwards.
  const auto& items = window_->calculator.calculator_items;
  EXPECT_EQ(items[0].id.rfind("custom:", 0), 0u);
  // "custom:" takes 7 characters and the generated part 32.
  EXPECT_EQ(items[0].id.size(), 7u + 32u);

  type(paths::query, "фильтр");
  choose(0);
  EXPECT_EQ(values(paths::rarity), (std::vector<std::string>{"Без разделения"}));
  gui.call({paths::add_button, "invoke"});
  ASSERT_EQ(entry_rows(), 2);
  EXPECT_EQ(items[1].id, calculator::LOOT_FILTER_ID);
  EXPECT_FALSE(cget(row(1, ".name.icon.picture"), "-image").empty());

  // A quantity is set first so that its removal can be seen: quantities are kept by entry id,
  // apart from the list, and have to be dropped along with the row.
  type(row(1, ".qty"), "4");
  gui.call({row(1, ".remove"), "invoke"});
  ASSERT_EQ(entry_rows(), 1);
  EXPECT_EQ(window_->calculator_window->quantities().count(calculator::LOOT_FILTER_ID), 0u);
  EXPECT_EQ(read_data("calculator.json").find("loot-filter"), std::string::npos);
}

TEST_F(CalculatorWindowTest, OneWindowKeepsItsQuantitiesAndANewOneStartsThemAtZero) {
  write_data("calculator.json", R"([{"id": "x1", "name": "Аптечка", "price": "120"}])");
  calculator::CalculatorWindow& first = open();
  // 5 * 120 gives the 600 in the total.
  type(row(0, ".qty"), "5");
  EXPECT_EQ(total(), "ИТОГО: 600 ₽");
  // The same address means the window was reused and not rebuilt, which is why the quantity
  // survives.
  EXPECT_EQ(&open(), &first);
  EXPECT_EQ(gui.call({row(0, ".qty"), "get"}).str(), "5");
  EXPECT_EQ(total(), "ИТОГО: 600 ₽");
  // Closing the window ends its quantities. The next one takes the price from the saved entry and
  // starts the quantity at 0. The reference "first" must not be used after this.
  gui.call({"destroy", paths::top});
  open();
  EXPECT_EQ(gui.call({row(0, ".qty"), "get"}).str(), "0");
  EXPECT_EQ(gui.call({row(0, ".price"), "get"}).str(), "120");
  EXPECT_EQ(total(), "ИТОГО: 0 ₽");
}

TEST_F(CalculatorWindowTest, ADamagedFileIsKeptAsideBeforeTheFirstSave) {
  write_data("calculator.json", "[{\"id\": ");
  open();
  dialogs_.script_prompt("Своё");
  gui.call({paths::custom_button, "invoke"});
  EXPECT_EQ(read_data("calculator.json.damaged"), "[{\"id\": ");
  // The new list holds just the typed entry; nothing is recovered from the damaged text.
  EXPECT_EQ(core::parse_json(read_data("calculator.json")).size(), 1u);
}

TEST_F(CalculatorWindowTest, IconFilesAndTheToolkitFallbackSizes) {
  // Pictures written by Tk itself: 100 x 40 below the database folder, 37 x 37 and 36 x 20 in assets.
  std::filesystem::create_directories(app_dir_ / "stalzone-database-main" / "icons");
  std::filesystem::create_directories(app_dir_ / "assets");
  // Draws with Tk and writes the result to a file, then deletes the image so that its fixed name
  // is free for the next call.
  const auto picture = [&](const std::filesystem::path& file, int w, int h, const char* format) {
    gui.call({"image", "create", "photo", "kr_test_picture", "-width", w, "-height", h});
    gui.call({"kr_test_picture", "put", "#ff8800", "-to", 0, 0, w, h});
    gui.call({"kr_test_picture", "write", file.string(), "-format", format});
    gui.call({"image", "delete", "kr_test_picture"});
  };
  picture(app_dir_ / "stalzone-database-main" / "icons" / "Wide.PNG", 100, 40, "png");
  // Same name as the file above apart from case, but 10 x 10. The sizes expected below for "wide"
  // can come from the 100 x 40 picture alone, so they show which folder wins.
  picture(app_dir_ / "assets" / "wide.png", 10, 10, "png");
  picture(app_dir_ / "assets" / "odd.gif", 37, 37, "gif");
  picture(app_dir_ / "assets" / "exact.png", 36, 20, "png");
  // The PNG signature is followed by text, so a check of the first bytes would accept a file that
  // cannot be decoded.
  write_file(app_dir_ / "assets" / "broken.png", "\x89PNG\r\n\x1a\n broken");

  KovraAuctionRadar& w = open_window();
  // The host is filled by hand so that the same data can be shown with and without the image
  // library. It points into the main window's data, so that window must outlive both calculators.
  calculator::CalculatorHost host;
  host.items = &w.calculator.calculator_items;
  // Both calculators share this icon index. The first one's lookups fill it, and the second finds
  // no file added since.
  host.icon_paths = &w.calculator._calculator_icon_paths;
  host.catalogue = w.catalogue.catalogue_state;
  // The order is the search order: the database folder comes before assets.
  host.icon_bases = {w.setup.database_folder, w.setup.app_dir / "assets"};
  host.add_item = [](const core::Json&) {};
  host.save_items = [] {};
  struct Case {
    const char* id;
    int width, height;  // 0: no picture
  };
  {
    host.library = calculator::image_library();
    calculator::CalculatorWindow with_library(gui, dialogs_, host);
    // With the library, a picture of any shape here ends up 36 by 36, and ids are matched to file
    // names without regard to case.
    for (const Case& c :
         {Case{"WIDE", 36, 36}, Case{"odd", 36, 36}, Case{"broken", 0, 0}, Case{"none", 0, 0}}) {
      const auto photo = with_library.calculator_image(c.id);
      ASSERT_EQ(photo.has_value(), c.width > 0) << c.id;
      if (photo) {
        EXPECT_EQ(gui.call({"image", "width", *photo}).as_int(), c.width) << c.id;
      }
    }
    // Equal image names from two calls mean that the second call did not create a new Tk image.
    EXPECT_EQ(with_library.calculator_image("WIDE"), with_library.calculator_image("WIDE")) << "cached";
    // Both calculators use the same Tk path, and Tk refuses a second window at a path in use, so
    // this one has to go first.
    gui.call({"destroy", paths::top});
  }
  // A file added now is not in the index built above.
  picture(app_dir_ / "assets" / "late.png", 10, 10, "png");
  // An empty library leaves the scaling to Tk, which shrinks by whole steps.
  host.library = {};
  calculator::CalculatorWindow toolkit_only(gui, dialogs_, host);
  // The step is the smallest whole number that brings the longer side to 36 or less, and sizes
  // round up. For 100 x 40 the step is 3, giving 34 x 14; for 37 x 37 it is 2, giving 19 x 19; 36
  // x 20 already fits.
  const Case cases[] = {{"wide", 34, 14},
                        {"odd", 19, 19},
                        {"exact", 36, 20},
                        {"broken", 0, 0},
                        {"late", 0, 0},
                        {calculator::PROTOARTIFACT_ID, 33, 26},
                        {calculator::LOOT_FILTER_ID, 34, 33}};
  for (const Case& c : cases) {
    const auto photo = toolkit_only.calculator_image(c.id);
    ASSERT_EQ(photo.has_value(), c.width > 0) << c.id;
    if (!photo) continue;
    EXPECT_EQ(gui.call({"image", "width", *photo}).as_int(), c.width) << c.id;
    EXPECT_EQ(gui.call({"image", "height", *photo}).as_int(), c.height) << c.id;
  }
}

// A picture for people to look at: build/artifacts/calculator_window.png.
TEST_F(CalculatorWindowTest, Screenshot) {
  KovraAuctionRadar& w = open_window();
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  w.add_current_to_calculator();
  type(paths::query, "прото");
  choose(0);
  // The quality is set after the choice, because choosing this result would replace "Без
  // разделения" with "Обычный".
  gui.call({paths::rarity, "set", "Редкий"});
  gui.call({paths::add_button, "invoke"});
  // Setting the box from a script works even for a value that the current choice does not offer;
  // the custom entry then gets no quality suffix.
  gui.call({paths::rarity, "set", "Без разделения"});
  dialogs_.script_prompt("Свой ящик");
  gui.call({paths::custom_button, "invoke"});
  type(paths::query, "фил");
  choose(0);
  gui.call({paths::add_button, "invoke"});
  // Price and quantity for each row in the order added: the open item, Протоартефакт, the typed
  // name, the filter. The third row gives 12500.5 * 4 = 50002, and the total is 4 790 002.
  const char* prices[][2] = {{"2 150 000", "2"}, {"350 000", "1"}, {"12 500,5", "4"}, {"9000", "10"}};
  for (int n = 0; n < 4; ++n) {
    type(row(n, ".price"), prices[n][0]);
    type(row(n, ".qty"), prices[n][1]);
  }
  gui.call({"wm", "geometry", paths::top, "960x650+0+0"});
  // Lets Tk finish the resize and the pending drawing before the picture is taken.
  gui.call({"update"});
  // Found from the running program's own location, so the picture lands in the same place whatever
  // the working directory is.
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
  std::filesystem::create_directories(dir);
  save_screenshot(std::string(paths::top), dir / "calculator_window.png");
  EXPECT_TRUE(std::filesystem::exists(dir / "calculator_window.png"));
}

}  // namespace
}  // namespace kr::test
