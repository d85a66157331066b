#include "catalogue/database_loader.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "catalogue/items_cache.hpp"
#include "catalogue_fixture.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "game_data/game_data.hpp"
#include "support/hang_guard.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::catalogue {
namespace {

using testing_support::HookLog;
using testing_support::item_json;
using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

// Prefixes of the lines that HookLog records, made from the loader's own colour constants so that
// the tests check which colour is used without repeating its value.
const std::string READY = std::string("status ") + STATUS_COLOUR_READY + " ";
const std::string BUSY = std::string("status ") + STATUS_COLOUR_BUSY + " ";
const std::string FAILED = std::string("status ") + STATUS_COLOUR_ERROR + " Ошибка базы предметов";

class DatabaseLoader : public TempProgramFolder {
 protected:
  // Runs on the calling thread, so the log and the state are complete when it returns. A state can
  // be published once, so a test calls this a single time.
  void load() { load_item_database(files_, state_, log_.hooks()); }
  CatalogueState state_;
  HookLog log_;
};

TEST_F(DatabaseLoader, BuildsFromTheFolderPublishesWritesTheCacheAndSearchesAgain) {
  write_item("medicine/a.json", item_json("a1", "Аптечка"));
  write_item("medicine/b.json", item_json("b1", "Бинт", "medicine/bandage"));
  // This file has no id and a blank category: the id comes from the file name, "c", and the
  // category from the folder, "." for the top one.
  write_item("c.json", R"({"name": "Антирад", "category": "   "})");
  load();
  EXPECT_EQ(log_.events, (std::vector<std::string>{BUSY + "База предметов: создание индекса...",
                                                   READY + "База предметов: 3 загружено", "search"}));
  ASSERT_TRUE(state_.database_ready());
  const Catalogue& catalogue = state_.catalogue();
  EXPECT_EQ(catalogue.item_database(),
            (std::vector<ItemRecord>{
                {"c", "Антирад", "."}, {"a1", "Аптечка", "medicine"}, {"b1", "Бинт", "medicine/bandage"}}));
  ASSERT_NE(catalogue.find("b1"), nullptr);
  // The lookup returns a pointer into the catalogue's own list, so it is valid no longer than that
  // list.
  EXPECT_EQ(catalogue.find("b1"), &catalogue.item_database()[2]);  // the same record, not a copy
  // Reading the cache back gives equal records in the same order, so a start from the cache shows
  // the same list as the build did.
  EXPECT_EQ(load_database_cache(files_.items_cache_file), catalogue.item_database());
}

// The items cache that a build writes is a file later starts and other builds of the program read: the same
// folder gives the same bytes, whichever way the build gets there. The figures are those of the cache that
// the full document parse on one thread (the reference build below) writes for this folder; they change when
// the generator's content does (GENERATOR_VERSION). Every id has one file here, so the bytes do not rest on
// the order in which the system lists a folder, which differs between file systems and systems.
TEST_F(DatabaseLoader, TheItemsCacheOfAFolderIsByteForByteTheOneOfEarlierBuilds) {
  game_data::make_bench_database(files_.database_folder,
                                 {.files = 600, .ids = 600, .average_bytes = 2000, .seed = 11});
  write_item("weapon/pistol/broken.json", "{\"id\": \"zz01\", \"name\": ");
  write_item("medicine/fromfile.json", R"({"id": 0, "name": " Из \"имени\" файла\t", "category": " "})");
  write_item("medicine/escaped.json",
             R"({"id": "zz04", "name": "\u0001 Ёлка \\ \/ \ud83d\ude00", "category": "a\\b"})");
  // A UTF-8 path (a narrow path literal would be read in the ANSI code page on Windows).
  write_item(core::path_from_utf8("Медицина/big.json"),
             R"({"id": 123456789012345678901234567890, "name": "Большое число"})");
  write_item("medicine/pre.json", R"({"id": "pre001", "name": "Протоартефакт"})");
  ASSERT_TRUE(build_database_cache(files_, state_, {}));
  const std::string written = read_file(files_.items_cache_file);
  std::uint64_t fnv = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (const unsigned char c : written) fnv = (fnv ^ c) * 1099511628211ull;
  EXPECT_EQ(state_.catalogue().size(), 603u);
  EXPECT_EQ(written.size(), 64052u);
  EXPECT_EQ(fnv, 11493008394816037424ull);
  // The same bytes from the program's own JSON parser on one thread.
  CatalogueState reference;
  const fs::path reference_cache = root_ / "reference_cache.json";
  ASSERT_TRUE(build_database_cache({files_.database_folder, reference_cache}, reference, {},
                                   {.threads = 1, .mode = ParseMode::reference}));
  EXPECT_EQ(read_file(reference_cache), written);
}

TEST_F(DatabaseLoader, UsableCacheWinsOverTheFolderWithoutSearchingAgain) {
  write_item("a.json", item_json("a1", "Из папки"));
  // The cache disagrees with the folder on purpose, which shows the source. It also holds a
  // numeric id, which is found as "7", and a repeated id; the repeat is kept, so the count is 3
  // and not 2.
  write_file(
      files_.items_cache_file,
      R"([{"id": "z", "name": "Я", "category": "c"}, {"id": 7, "name": "Семь"}, {"id": "z", "name": "Снова"}])");
  load();
  EXPECT_EQ(log_.events, (std::vector<std::string>{READY + "База предметов: 3 загружено"}));
  ASSERT_TRUE(state_.database_ready());
  const Catalogue& catalogue = state_.catalogue();
  EXPECT_EQ(catalogue.size(), 3u);
  EXPECT_EQ(catalogue.find("z"), &catalogue.item_database()[2]);  // the later of two records with one id
  ASSERT_NE(catalogue.find("7"), nullptr);
  EXPECT_EQ(catalogue.find("7")->name, "Семь");
}

TEST_F(DatabaseLoader, ProtoartefactAloneInTheCacheGivesAReadyEmptyCatalogue) {
  write_item("a.json", item_json("a1", "Из папки"));
  write_file(files_.items_cache_file, R"([{"id": "pre001", "name": "Протоартефакт"}])");
  load();
  // The one record is left out of the catalogue, yet the cache still counts as usable: zero items,
  // ready, no scan. The same item alone in the folder is an error, as a case further down shows.
  EXPECT_EQ(log_.events, (std::vector<std::string>{READY + "База предметов: 0 загружено"}));
  EXPECT_TRUE(state_.database_ready());
  EXPECT_TRUE(state_.catalogue().empty());
}

TEST_F(DatabaseLoader, DamagedCacheFallsBackToTheFolderAndIsRewritten) {
  write_item("a.json", item_json("a1", "Аптечка"));
  // The text breaks off inside a key, as after an interrupted write.
  write_file(files_.items_cache_file, "[\n  {\n    \"id\": \"a1\",\n    \"na");
  load();
  EXPECT_EQ(log_.events.back(), "search");
  EXPECT_TRUE(state_.database_ready());
  EXPECT_EQ(load_database_cache(files_.items_cache_file), (std::vector<ItemRecord>{{"a1", "Аптечка", "."}}));
}

TEST_F(DatabaseLoader, ReportsProgressWhileBuilding) {
  for (int i = 0; i < 520; ++i)
    write_item("n" + std::to_string(i) + ".json", item_json("", "Н" + std::to_string(i)));
  load();
  // 520 files pass the marks at 250 and 500 but not 750, hence two progress lines between the
  // first status and the last.
  EXPECT_EQ(log_.events, (std::vector<std::string>{BUSY + "База предметов: создание индекса...",
                                                   BUSY + "База: проверено 250, найдено 250...",
                                                   BUSY + "База: проверено 500, найдено 500...",
                                                   READY + "База предметов: 520 загружено", "search"}));
}

TEST_F(DatabaseLoader, FailuresShowTheErrorAndLeaveTheCatalogueEmpty) {
  struct Case {
    const char* name;
    std::function<void(TempProgramFolder&)> prepare;
    std::string message;
  };
  // The message names the items folder, "ru/items" below the database folder, and not the database
  // folder itself.
  const std::string missing_path = (files_.database_folder / "ru" / "items").string();
  const Case cases[] = {
      {"no items folder", [](TempProgramFolder&) {}, "Не найдена папка базы:\n\n" + missing_path},
      {"items folder is a file", [this](TempProgramFolder&) { write_file(items(), "x"); },
       "Не найдена папка базы:\n\n" + missing_path},
      {"empty items folder", [this](TempProgramFolder&) { fs::create_directories(items()); },
       "JSON-файлы найдены, но названия не распознаны.\nПроверено: 0"},
      {"protoartefact alone",
       [this](TempProgramFolder&) { write_item("p.json", item_json("pre001", "Протоартефакт")); },
       "JSON-файлы найдены, но названия не распознаны.\nПроверено: 1"},
      {"nothing usable",
       [this](TempProgramFolder&) {
         // Both JSON files count as checked, the broken one and the one with a blank name, and the
         // upper-case extension is accepted. The .txt file is not looked at, so the count is 2
         // despite its good content.
         write_item("a.json", "{");
         write_item("b.JSON", R"({"name": " "})");
         write_item("c.txt", item_json("c", "Не JSON-файл"));
       },
       "JSON-файлы найдены, но названия не распознаны.\nПроверено: 2"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty database folder, so the first one fails for lack of the items
    // folder alone.
    fs::remove_all(files_.database_folder);
    fs::create_directories(files_.database_folder);
    c.prepare(*this);
    // A fresh state and log for each case keep one case's result from showing up in the next.
    CatalogueState state;
    HookLog log;
    load_item_database(files_, state, log.hooks());
    // The status line changes before the dialog is asked for, and no search follows a failure.
    EXPECT_EQ(log.events, (std::vector<std::string>{BUSY + "База предметов: создание индекса...", FAILED,
                                                    "error База предметов|" + c.message}))
        << c.name;
    EXPECT_FALSE(state.database_ready()) << c.name;
    EXPECT_TRUE(state.catalogue().empty()) << c.name;
    // A failed build leaves no cache, so the next load scans the folder again and can succeed once
    // the files are there.
    EXPECT_FALSE(fs::exists(files_.items_cache_file)) << c.name;
  }
}

TEST_F(DatabaseLoader, CacheThatCannotBeWrittenIsIgnored) {
  write_item("a.json", item_json("a1", "Аптечка"));
  write_file(files_.items_cache_file / "in_the_way", "x");  // a folder where the cache file goes
  load();
  // The events are the same as after a successful write: losing the cache costs a new scan next
  // time but is not reported.
  EXPECT_EQ(log_.events, (std::vector<std::string>{BUSY + "База предметов: создание индекса...",
                                                   READY + "База предметов: 1 загружено", "search"}));
  EXPECT_TRUE(state_.database_ready());
}

// Whatever stands in place of the items cache: the load never waits on it, uses it only when it reads as
// a cache, and rebuilds over it only when it is a regular file it may write.
TEST_F(DatabaseLoader, AnythingButAUsableCacheFileIsPassedOverWithoutWaiting) {
  using testing_files::Special;
  const testing_files::HangGuard guard(60);  // a load that hangs ends the test process
  write_item("a.json", item_json("a1", "Аптечка"));
  fs::permissions(root_, fs::perms::all);  // the unprivileged load may write here
  const std::string good = R"([{"id": "c1", "name": "Из кэша"}])";
  const std::vector<std::string> built = {BUSY + "База предметов: создание индекса...",
                                          READY + "База предметов: 1 загружено", "search"};
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    testing_files::remove_tree(files_.items_cache_file);
    testing_files::remove_tree(files_.items_cache_file.string() + ".target");
    if (!testing_files::plant(files_.items_cache_file, c.kind, good, core::ITEMS_CACHE_BOUND))
      continue;                           // a kind of POSIX only
    if (c.kind != Special::unreadable) {  // the user's own file, except the one of another user
      testing_files::give_to_unprivileged_user(files_.items_cache_file);
      testing_files::give_to_unprivileged_user(files_.items_cache_file.string() + ".target");
    }
    const std::string before = testing_files::snapshot(files_.items_cache_file);
    const std::string got = testing_files::run_unprivileged([&] {
      CatalogueState state;
      HookLog log;
      load_item_database(files_, state, log.hooks());
      std::string out = state.database_ready() ? state.catalogue().item_database().at(0).id : "-";
      for (const auto& event : log.events) out += "|" + event;
      return out;
    });
    // The catalogue comes from a cache read whole; the build writes its cache over a damaged one and
    // over one past the bound, and leaves the others as they are.
    const bool used = c.read_whole();
    const bool rewritten = c.kind == Special::truncated || c.kind == Special::huge;
    std::string expected = used ? "c1|" + READY + "База предметов: 1 загружено" : "a1";
    if (!used)
      for (const auto& event : built) expected += "|" + event;
    EXPECT_EQ(got, expected);
    if (rewritten) {
      EXPECT_NE(testing_files::read_file(files_.items_cache_file).find("\"a1\""), std::string::npos);
    } else {
      EXPECT_EQ(testing_files::snapshot(files_.items_cache_file), before);
    }
  }
}

TEST(PostingHooks, PostEveryCallInOrderAndShowTheErrorThroughTheDialogs) {
  // The queue stands in for the GUI's event loop: posted calls wait here until the test runs them.
  std::deque<std::function<void()>> queue;
  std::vector<std::string> shown;
  core::RecordingDialogs dialogs;
  const LoaderHooks hooks =
      posting_hooks([&](std::function<void()> fn) { queue.push_back(std::move(fn)); },
                    [&](const StatusText& s) { shown.push_back(s.colour + " " + s.text); }, dialogs,
                    [&] { shown.push_back("search"); });
  hooks.status(indexing_status());
  database_error(hooks, "Не найдена папка базы:\n\n/x");
  hooks.search_again();
  EXPECT_TRUE(shown.empty());  // nothing runs on the loader thread
  EXPECT_TRUE(dialogs.shown().empty());
  // Three calls give four entries, because database_error posts its status line and its dialog
  // separately.
  ASSERT_EQ(queue.size(), 4u);
  // Running the entries in queue order plays the GUI thread's part; the status texts and the
  // search then appear in the order of the calls.
  for (auto& fn : queue) fn();
  EXPECT_EQ(shown, (std::vector<std::string>{
                       std::string(STATUS_COLOUR_BUSY) + " База предметов: создание индекса...",
                       std::string(STATUS_COLOUR_ERROR) + " Ошибка базы предметов", "search"}));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, core::RecordingDialogs::Kind::error);
  EXPECT_EQ(dialogs.shown()[0].title, "База предметов");
  EXPECT_EQ(dialogs.shown()[0].message, "Не найдена папка базы:\n\n/x");
}

TEST(CatalogueState, PublishesOnce) {
  CatalogueState state;
  EXPECT_FALSE(state.database_ready());
  EXPECT_TRUE(state.catalogue().empty());
  state.publish(Catalogue(std::vector<ItemRecord>{{"a", "А", ""}}));
  EXPECT_TRUE(state.database_ready());
  // A second publish throws and leaves the first catalogue in place, so pointers obtained from its
  // lookups are not invalidated by a replacement.
  EXPECT_THROW(state.publish(Catalogue(std::vector<ItemRecord>{{"b", "Б", ""}})), std::logic_error);
  EXPECT_EQ(state.catalogue().item_database(), (std::vector<ItemRecord>{{"a", "А", ""}}));
}

}  // namespace
}  // namespace kr::catalogue
