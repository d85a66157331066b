// Tests of the auction-fact files in real temporary folders: the tradeability cache with its changed flag
// under concurrent writers, the market-items list and the scan error log, damaged and unwritable files.
#include "auction/client/facts.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::auction {
namespace {

namespace fs = std::filesystem;

// The market-items writer is handed a vector of this test-local type, so it cannot depend on the
// program's own catalogue type.
struct CatalogueRecord {
  std::string id;
  std::string name;
  std::string category;
};

// Gives a test its own folder and a clock it can move by hand. Nothing is created for AuctionFacts
// here, because several tests must first plant a cache file or build more than one object.
class FactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random draws make it unlikely that test processes running side by side share a folder.
    // create_directories would accept an existing folder without complaint, so a clash would mix
    // their files.
    dir_ = fs::temp_directory_path() / ("kr_facts_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing, so a folder that cannot be
    // deleted does not fail a test that has already passed.
    fs::remove_all(dir_, ec);
  }

  // The file names must stay the same as those used by write_cache_file() and by the read() calls,
  // otherwise a test would plant or check a file that AuctionFacts does not use.
  AuctionFactsPaths paths_in(const fs::path& folder) const {
    return {folder / "tradeability_cache.json", folder / "market_items.json", folder / "auction_errors.json"};
  }
  std::unique_ptr<AuctionFacts> make_facts() {
    // The clock reads now_ again at each call, so a test can move time after the object is built.
    // The lambda holds the fixture's pointer, so the object must not outlive the test.
    return std::make_unique<AuctionFacts>(paths_in(dir_), [this] { return now_.load(); });
  }
  void write_cache_file(std::string_view bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the next load. Binary mode keeps line ends as given, and an existing file is
    // truncated.
    std::ofstream(dir_ / "tradeability_cache.json", std::ios::binary) << bytes;
  }
  // A file that could not be read gives JSON null, so a comparison with the expected object fails
  // as an ordinary mismatch.
  Json read(const char* name) const {
    const core::FileRead file = core::read_file(dir_ / name, core::DATA_FILE_BOUND);
    return file.status == core::FileRead::Status::read ? core::parse_json(file.bytes) : Json();
  }

  fs::path dir_;
  // Atomic because the six worker threads of the last test reach the clock through
  // set_tradeability(). The start value is the "updated" time that the expected entries carry
  // until a test moves it.
  std::atomic<std::int64_t> now_{1714000000};
};

// Expected entries go through the program's own to_json(), so key names are not checked by it. The
// tests that compare with literal JSON pin those.
Json entry(const char* state, const char* reason, std::int64_t updated) {
  return TradeabilityEntry{state, reason, updated}.to_json();
}

TEST_F(FactsTest, FirstStartWithoutFilesThenFirstScanWritesAllThree) {
  auto facts = make_facts();
  facts->load_tradeability_cache();
  EXPECT_EQ(facts->tradeability_cache(), Json::object());
  EXPECT_FALSE(facts->tradeability_dirty());

  // The constants are used here and their texts, "market" and "sales_history", are spelled out in
  // the expected file below, so changing a stored word breaks this test.
  facts->set_tradeability("gdj6", TRADEABILITY_MARKET, REASON_SALES_HISTORY);
  EXPECT_TRUE(facts->tradeability_dirty());
  ASSERT_TRUE(facts->tradeability_dirty());
  facts->save_tradeability_cache();
  EXPECT_FALSE(facts->tradeability_dirty());
  const std::vector<CatalogueRecord> catalogue = {{"gdj6", "Детектор «Эльбрус»", "device"}};
  // The catalogue gives name and category, the cache gives reason and updated, and the row joins
  // them by id.
  facts->save_market_items_file(catalogue, "RU");
  facts->save_global_error_log({}, "RU");

  // Compared byte by byte, so indentation and key order count too. The two files below are
  // compared as parsed values.
  EXPECT_EQ(core::read_file_bytes(dir_ / "tradeability_cache.json", core::DATA_FILE_BOUND),
            core::dump_pretty(Json::parse(R"({"gdj6": {"state": "market", "reason": "sales_history",
                                                        "updated": 1714000000}})")));
  EXPECT_EQ(read("market_items.json"), Json::parse(R"({"generated_at": 1714000000, "region": "RU", "count": 1,
      "items": [{"id": "gdj6", "name": "Детектор «Эльбрус»", "category": "device", "reason": "sales_history",
                 "updated": 1714000000}]})"));
  EXPECT_EQ(read("auction_errors.json"),
            Json::parse(R"({"generated_at": 1714000000, "region": "RU", "count": 0, "errors": []})"));
}

TEST_F(FactsTest, SameStateAndReasonChangesNothingAnotherReasonReplacesTheEntry) {
  auto facts = make_facts();
  facts->set_tradeability("a1", "market", "sales_history");
  facts->save_tradeability_cache();
  ASSERT_FALSE(facts->tradeability_dirty());

  // Moving the clock by 500 seconds makes a needless replacement visible: the repeated call must
  // leave "updated" at 1714000000 and the flag down, so a scan that confirms known facts causes no
  // rewrite.
  now_ = 1714000500;
  facts->set_tradeability("a1", "market", "sales_history");
  EXPECT_FALSE(facts->tradeability_dirty());
  EXPECT_EQ(facts->tradeability_cache()["a1"], entry("market", "sales_history", 1714000000));

  // The state is the same but the reason differs, which is enough to replace the entry, stamp it
  // with 1714000500 and raise the flag.
  facts->set_tradeability("a1", "market", "artifact_sales_history");
  EXPECT_TRUE(facts->tradeability_dirty());
  EXPECT_EQ(facts->tradeability_cache()["a1"], entry("market", "artifact_sales_history", 1714000500));
}

TEST_F(FactsTest, NumberAndTextIdNameTheSameEntry) {
  // A catalogue id may be a JSON number or a text. Both become the same key text, so 123 and "123"
  // cannot end up as two entries.
  EXPECT_EQ(tradeability_key(Json(123)), "123");
  EXPECT_EQ(tradeability_key(Json("123")), "123");
  EXPECT_EQ(tradeability_key(Json(1.5)), "1.5");
  auto facts = make_facts();
  facts->set_tradeability(tradeability_key(Json(123)), "market", "sales_history");
  // One second later, a second entry or a replaced one would show up as 1714000001 in the result.
  // The expected cache still holds the single entry from the first call.
  now_ = 1714000001;
  facts->set_tradeability("123", "market", "sales_history");
  EXPECT_EQ(facts->tradeability_cache(),
            Json::parse(R"({"123": {"state": "market", "reason": "sales_history", "updated": 1714000000}})"));
}

TEST_F(FactsTest, FileOrderFirstReplacedEntriesKeepTheirPlaceNewOnesGoLast) {
  write_cache_file(R"({"z": {"state": "market", "reason": "sales_history", "updated": 1},
                       "a": {"state": "market", "reason": "sales_history", "updated": 2}})");
  auto facts = make_facts();
  facts->load_tradeability_cache();
  // Loading is not a change: the cache equals the file, so there is nothing to save yet.
  EXPECT_FALSE(facts->tradeability_dirty());
  facts->set_tradeability("m", "market", "sales_history");
  facts->set_tradeability("z", "market", "artifact_sales_history");
  const Json cache = facts->tradeability_cache();
  // Keys are gathered into an array so that their order is what gets compared. Replacing "z" must
  // not move it behind "a", while the new "m" goes last.
  Json keys = Json::array();
  for (const auto& [key, value] : cache.items()) keys.push_back(key);
  EXPECT_EQ(keys, Json::parse(R"(["z", "a", "m"])"));
  EXPECT_EQ(facts->tradeability_cache()["z"], entry("market", "artifact_sales_history", 1714000000));
}

// The load reacts in two ways. Valid JSON of the wrong kind leaves the entries in memory alone,
// while bytes that do not parse clear them.
TEST_F(FactsTest, DamagedOrForeignCacheFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool keeps_previous;  // another JSON value than an object is ignored; a damaged file empties the cache
  };
  const Case cases[] = {
      {"a JSON array is ignored", "[1, 2]", true},
      {"a JSON text is ignored", R"("market")", true},
      {"invalid JSON empties the cache", R"({"a": {"state": )", false},
      {"bytes that are not UTF-8 empty the cache", "{\"\xff\": 1}", false},
      {"an empty file empties the cache", "", false},
  };
  for (const Case& c : cases) {
    auto facts = make_facts();
    // This entry exists only in memory and was never saved. It shows whether the load cleared the
    // cache, and it raises the flag that the load must then leave raised.
    facts->set_tradeability("kept", "market", "sales_history");
    write_cache_file(c.bytes);
    facts->load_tradeability_cache();
    EXPECT_EQ(facts->tradeability_cache().contains("kept"), c.keeps_previous) << c.name;
    EXPECT_TRUE(facts->tradeability_dirty()) << c.name << ": the flag is not touched";
  }
}

TEST_F(FactsTest, CachePathThatIsAFolderEmptiesTheCache) {
  fs::create_directories(dir_ / "tradeability_cache.json");
  auto facts = make_facts();
  // The entry set before the load must be gone afterwards, which separates an emptied cache from
  // one that was simply never filled.
  facts->set_tradeability("x", "market", "sales_history");
  facts->load_tradeability_cache();
  EXPECT_EQ(facts->tradeability_cache(), Json::object());
}

// What a user may leave as the cache file: never a hang; a file that cannot be read empties the cache
// silently and is then never replaced (it may hold many scans' facts); a damaged one is replaced.
TEST_F(FactsTest, SpecialCacheFilesNeverHangAndOnlyReadOrDamagedOnesAreReplaced) {
  using testing_files::Special;
  const std::string good = core::dump_pretty(Json::object({{"a", entry("market", "sales_history", 1)}}));
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path folder = dir_ / testing_files::special_name(c.kind);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);  // the unprivileged reader may make files here
    const fs::path cache = folder / "tradeability_cache.json";
    if (!testing_files::plant(cache, c.kind, good, core::DATA_FILE_BOUND)) continue;  // a kind of POSIX only
    // The user's own files, except the one that stands for another user's.
    if (c.kind != Special::unreadable) testing_files::give_to_unprivileged_user(folder);
    const std::string before = testing_files::snapshot(cache);
    const std::string got = testing_files::run_unprivileged([&] {
      AuctionFacts facts(paths_in(folder), [] { return std::int64_t{7}; });
      facts.load_tradeability_cache();
      std::string out = facts.tradeability_cache().contains("a") ? "a" : "-";
      facts.set_tradeability("x", "market", "sales_history");
      facts.save_tradeability_cache();
      return out + (facts.tradeability_dirty() ? "|kept" : "|saved");
    });
    // The cache holds the file's entry after the load when it was read whole; the first save after a
    // change replaces a link's target and a damaged file.
    const bool saved = c.kind == Special::symlink || c.kind == Special::truncated;
    EXPECT_EQ(got, std::string(c.read_whole() ? "a" : "-") + (saved ? "|saved" : "|kept"));
    if (!saved) {
      EXPECT_EQ(testing_files::snapshot(cache), before);
    }
    if (c.kind == Special::symlink) {
      EXPECT_TRUE(fs::is_symlink(cache));
      EXPECT_NE(testing_files::read_file(folder / "tradeability_cache.json.target").find("\"x\""),
                std::string::npos);
    }
  }
}

TEST_F(FactsTest, ArrayCacheFileIsOverwrittenByTheFirstChange) {
  write_cache_file("[1, 2]");
  auto facts = make_facts();
  // The array is ignored on load and the cache stays empty, but it does not block saving: the
  // first change writes an object over it.
  facts->load_tradeability_cache();
  facts->set_tradeability("q", "market", "sales_history");
  facts->save_tradeability_cache();
  EXPECT_EQ(read("tradeability_cache.json"),
            Json::object({{"q", entry("market", "sales_history", 1714000000)}}));
}

TEST_F(FactsTest, HandEditedEntriesFailNothing) {
  // Four kinds of hand damage: "a" is no object, "b" has a state and reason of the wrong type, "c"
  // lacks reason and updated, and "d" has a null reason and a text for the time.
  write_cache_file(R"({"a": 5, "b": {"state": 7, "reason": ["x"]}, "c": {"state": "market"},
                       "d": {"state": "market", "reason": null, "updated": "yesterday"}})");
  auto facts = make_facts();
  facts->load_tradeability_cache();
  facts->set_tradeability("a", "market", "sales_history");
  // A null reason counts as equal to the empty one given here, so "d" is unchanged and keeps
  // "yesterday". Only the replacement of "a" raises the flag.
  facts->set_tradeability("d", "market", "");
  EXPECT_TRUE(facts->tradeability_dirty()) << "a was no entry and is replaced";
  const std::vector<CatalogueRecord> catalogue = {
      {"a", "A", ""}, {"b", "B", ""}, {"c", "C", ""}, {"d", "D", ""}};
  facts->save_market_items_file(catalogue, "RU");
  facts->save_tradeability_cache();
  EXPECT_FALSE(facts->tradeability_dirty());
  const Json items = read("market_items.json")["items"];
  // "b" drops out because its state 7 is not "market". That leaves "a", "c" and "d", sorted by
  // name, and for "c" the missing reason becomes an empty text and the missing time becomes null.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1],
            Json::parse(R"({"id": "c", "name": "C", "category": "", "reason": "", "updated": null})"));
  EXPECT_EQ(items[2]["updated"], "yesterday") << "d was left alone: null reason counts as empty";
  // An entry the program cannot use is still written back as it was found, so saving does not
  // destroy what the user typed.
  EXPECT_EQ(read("tradeability_cache.json")["b"], Json::parse(R"({"state": 7, "reason": ["x"]})"));
}

TEST_F(FactsTest, MarketItemsListOnlyConfirmedCatalogueItemsInLowerCasedNameOrder) {
  // Seven cached entries, of which two must not be listed: "gone" has no catalogue record and "n1"
  // is not in the market state. In the catalogue, "x9" has no cache entry and is left out as well.
  write_cache_file(R"({
    "z1": {"state": "market", "reason": "sales_history", "updated": 10},
    "a1": {"state": "market", "reason": "artifact_sales_history", "updated": 11},
    "d1": {"state": "market", "reason": "sales_history", "updated": 12},
    "b1": {"state": "market", "reason": "sales_history", "updated": 13},
    "b2": {"state": "market", "reason": "sales_history", "updated": 14},
    "gone": {"state": "market", "reason": "sales_history", "updated": 15},
    "n1": {"state": "none", "reason": "sales_history", "updated": 16}})");
  auto facts = make_facts();
  facts->load_tradeability_cache();
  // The id " a1\t" has white space around it and must still find the entry "a1". The row is then
  // written with the trimmed id.
  const std::vector<CatalogueRecord> catalogue = {
      {"z1", "Zeta", "weapon"},     {"n1", "Never", "armor"},     {" a1\t", "alpha", "artefact"},
      {"d1", "Детектор", "device"}, {"x9", "Unconfirmed", ""},    {"b2", "bolt", "other"},
      {"b1", "Bolt", "other"},      {"e1", "аптечка", "medicine"}};
  // Set in memory and never saved, so its appearance in the list shows that the list is built from
  // the cache and not from the cache file.
  facts->set_tradeability("e1", "market", "sales_history");
  // generated_at takes the time of this save, while the entry for "e1" was stamped earlier with
  // 1714000000.
  now_ = 1714009999;
  facts->save_market_items_file(catalogue, "EU");

  const Json file = read("market_items.json");
  EXPECT_EQ(file["generated_at"], 1714009999);
  EXPECT_EQ(file["region"], "EU");
  Json ids = Json::array();
  for (const Json& row : file["items"]) ids.push_back(row["id"]);
  // alpha, bolt, Bolt (equal keys keep catalogue order), Zeta, аптечка, Детектор (Unicode lower case).
  EXPECT_EQ(ids, Json::parse(R"(["a1", "b2", "b1", "z1", "e1", "d1"])"));
  EXPECT_EQ(file["count"], file["items"].size());
  EXPECT_EQ(file["items"][0], Json::parse(R"({"id": "a1", "name": "alpha", "category": "artefact",
                                               "reason": "artifact_sales_history", "updated": 11})"));
  Json keys = Json::array();
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  EXPECT_EQ(keys, Json::parse(R"(["generated_at", "region", "count", "items"])"));
}

TEST_F(FactsTest, ErrorLogKeepsRecordsUnchangedAndInOrder) {
  auto facts = make_facts();
  // An error without an HTTP answer has no code. The empty optional must appear in the file as
  // null, not as 0 or a missing key.
  const ApiErrorInfo unreachable{"RuntimeError", std::nullopt, "",
                                 "Kovra Radar API недоступен. Проверь интернет или сервер.", ""};
  // The second record has index 3 although it stands in second place, so the test notices a writer
  // that renumbers or sorts the records.
  const std::vector<ScanErrorRecord> records = {
      {"k2", "Второй", "", "lots", {"RuntimeError", std::nullopt, "", "Proxy HTTP 502", ""}, 1},
      {"k1", "Первый", "weapon", "history", unreachable, 3},
  };
  facts->save_global_error_log(records, "RU");
  EXPECT_EQ(core::read_file_bytes(dir_ / "auction_errors.json", core::DATA_FILE_BOUND),
            core::dump_pretty(Json::parse(R"({
    "generated_at": 1714000000, "region": "RU", "count": 2, "errors": [
      {"item_id": "k2", "name": "Второй", "category": "", "stage": "lots", "type": "RuntimeError",
       "http_code": null, "reason": "", "message": "Proxy HTTP 502", "body": "", "index": 1},
      {"item_id": "k1", "name": "Первый", "category": "weapon", "stage": "history", "type": "RuntimeError",
       "http_code": null, "reason": "", "message": "Kovra Radar API недоступен. Проверь интернет или сервер.",
       "body": "", "index": 3}]})")));
}

TEST_F(FactsTest, UnwritableFolderIsIgnoredAndTheFlagStays) {
  // A plain file where a folder is needed blocks the write even for a privileged user, which
  // removed permissions would not do.
  std::ofstream(dir_ / "in_the_way") << "a file, not a folder";
  AuctionFacts facts(paths_in(dir_ / "in_the_way"), [] { return std::int64_t{5}; });
  facts.set_tradeability("x", "market", "sales_history");
  const std::vector<CatalogueRecord> catalogue = {{"x", "X", ""}};
  EXPECT_NO_THROW(facts.save_tradeability_cache());
  EXPECT_NO_THROW(facts.save_market_items_file(catalogue, "RU"));
  EXPECT_NO_THROW(facts.save_global_error_log({}, "RU"));
  // Since nothing was written, the flag must stay raised so that a later save tries again.
  EXPECT_TRUE(facts.tradeability_dirty());
}

// Six scan workers confirm items while the coordinator saves over and over: a change made while a save
// writes keeps the flag set, so one more save after the workers end leaves the file equal to the cache.
TEST_F(FactsTest, SixWritersWhileSavingLoseNoUpdate) {
  auto facts = make_facts();
  constexpr int WORKERS = 6;
  constexpr int ITEMS_PER_WORKER = 1500;
  std::atomic<int> running{WORKERS};
  std::vector<std::thread> workers;
  for (int w = 0; w < WORKERS; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < ITEMS_PER_WORKER; ++i) {
        const std::string id = "w" + std::to_string(w) + "_" + std::to_string(i);
        facts->set_tradeability(id, TRADEABILITY_MARKET, REASON_SALES_HISTORY);
        // Items shared by all workers flip their reason, so entries are also replaced concurrently.
        facts->set_tradeability("shared" + std::to_string(i % 50), TRADEABILITY_MARKET,
                                (i + w) % 2 ? REASON_SALES_HISTORY : REASON_ARTIFACT_SALES_HISTORY);
      }
      running.fetch_sub(1);
    });
  }
  int saves = 0;
  while (running.load() > 0) {
    facts->save_tradeability_cache();
    ++saves;
  }
  for (auto& t : workers) t.join();
  if (facts->tradeability_dirty()) facts->save_tradeability_cache();
  EXPECT_FALSE(facts->tradeability_dirty());
  const Json cache = facts->tradeability_cache();
  EXPECT_EQ(cache.size(), static_cast<std::size_t>(WORKERS * ITEMS_PER_WORKER + 50));
  EXPECT_EQ(read("tradeability_cache.json"), cache);
  EXPECT_GT(saves, 0);
}

}  // namespace
}  // namespace kr::auction
