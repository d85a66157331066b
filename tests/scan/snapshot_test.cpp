// The snapshot line byte for byte, and appending it whole.
#include "scan/engine/snapshot.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/json.hpp"
#include "support/temp_folder.hpp"

namespace kr::scan::engine {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
const auto AT = std::chrono::system_clock::time_point(seconds(1714564800));  // 2024-05-01T12:00:00Z

GlobalDeal deal(std::string id, double profit, std::optional<double> per_day = 0.43) {
  GlobalDeal d;
  d.id = id;
  d.name = "Бинокль " + id;
  d.cheapest = 800;
  d.difference_total = profit;
  d.stats.sales_per_day = per_day;
  return d;
}

TEST(Snapshot, TimeForm) {
  // The fraction is left out when it is zero and otherwise has six digits, so 7 microseconds read
  // ".000007".
  EXPECT_EQ(snapshot_time(AT), "2024-05-01T12:00:00+00:00");
  EXPECT_EQ(snapshot_time(AT + microseconds(250000)), "2024-05-01T12:00:00.250000+00:00");
  EXPECT_EQ(snapshot_time(AT + microseconds(7)), "2024-05-01T12:00:00.000007+00:00");
}

TEST(Snapshot, LineIsByteExact) {
  // Passed second but written first, because its profit of 396.5 is above 200. Its missing daily
  // sales become null, and whole amounts keep a decimal, as in 800.0.
  GlobalDeal art = deal("a1", 396.5, std::nullopt);
  art.quality = "Легендарный";
  art.cheapest = 1250.25;
  EXPECT_EQ(
      snapshot_line({deal("b1", 200), art}, 850, 2, "RU", AT),
      R"({"time": "2024-05-01T12:00:00+00:00", "region": "RU", "checked": 850, "deals": 2, "top": [)"
      R"({"name": "Бинокль a1", "id": "a1", "quality": "Легендарный", "buy": 1250.25, "profit": 396.5, )"
      R"("sales_per_day": null}, {"name": "Бинокль b1", "id": "b1", "quality": "", "buy": 800.0, )"
      R"("profit": 200.0, "sales_per_day": 0.43}]})");
  EXPECT_EQ(snapshot_line({}, 3, 0, "EU", AT),
            R"({"time": "2024-05-01T12:00:00+00:00", "region": "EU", "checked": 3, "deals": 0, "top": []})");
}

TEST(Snapshot, TopHoldsTheHundredLargestInArrivalOrderOnTies) {
  std::vector<GlobalDeal> deals;
  // The first 50 deals have a profit of 10, the others 5, 6 or 7. Of those, 34 have 7 and take
  // places 50 to 83, then the 33 with 6 begin, so place 99 holds a 6 and no 5 gets in.
  for (int i = 0; i < 150; ++i) deals.push_back(deal("d" + std::to_string(i), i < 50 ? 10.0 : 5.0 + i % 3));
  const core::Json j = core::parse_json(snapshot_line(deals, 150, 150, "RU", AT));
  ASSERT_EQ(j["top"].size(), 100u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(j["top"][i]["id"], "d" + std::to_string(i));  // ties keep arrival order
  EXPECT_EQ(j["top"][50]["profit"], 7.0);
  EXPECT_EQ(j["top"][99]["profit"], 6.0);
}

// Binary mode keeps Windows from translating line ends, so the comparison is byte for byte.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Snapshot, AppendsWholeLinesAndNeverGluesToACutOne) {
  testing_files::TempFolder dir;
  const auto file = dir.path() / "market_snapshots.jsonl";
  ASSERT_TRUE(append_snapshot_line(file, "{\"a\": 1}"));
  ASSERT_TRUE(append_snapshot_line(file, "{\"b\": 2}"));
  EXPECT_EQ(read_all(file), "{\"a\": 1}\n{\"b\": 2}\n");
  { std::ofstream(file, std::ios::app | std::ios::binary) << "{\"cut\": "; }
  // The cut line has no line end, so one is written before the new record. The fragment stays as a
  // line of its own and the new record remains readable.
  ASSERT_TRUE(append_snapshot_line(file, "{\"c\": 3}"));
  EXPECT_EQ(read_all(file), "{\"a\": 1}\n{\"b\": 2}\n{\"cut\": \n{\"c\": 3}\n");
  // A missing folder is not created, and the call reports failure.
  EXPECT_FALSE(append_snapshot_line(dir.path() / "missing" / "x.jsonl", "{}"));
}

}  // namespace
}  // namespace kr::scan::engine
