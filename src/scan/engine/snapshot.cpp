/*
 * Builds one JSON record from a scan's deals and appends it to a file. snapshot_line ranks the
 * deals, copies the leading ones into rows and stamps the record through snapshot_time. Writing is
 * a separate step, append_snapshot_line, which reports a core::Failure as false.
 */
#include "scan/engine/snapshot.hpp"

#include <algorithm>
#include <cstdio>

#include "core/clock.hpp"
#include "core/failure.hpp"
#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::scan::engine {

std::string snapshot_time(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
  std::int64_t secs = micros / 1000000;
  std::int64_t frac = micros % 1000000;
  // Division rounds towards zero, so a time before 1970 leaves a negative remainder. For example,
  // -250000 microseconds gives second 0 and fraction -250000, which becomes second -1 and 750000,
  // printed as 23:59:59.750000.
  if (frac < 0) {
    frac += 1000000;
    --secs;
  }
  const std::tm tm = core::utc_calendar(static_cast<std::time_t>(secs));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string out = buf;
  if (frac != 0) {
    std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(frac));
    out += buf;
  }
  return out + "+00:00";
}

std::string snapshot_line(const std::vector<GlobalDeal>& results, std::size_t processed, std::size_t found,
                          std::string_view region, std::chrono::system_clock::time_point when) {
  std::vector<const GlobalDeal*> sample;
  for (const GlobalDeal& d : results) sample.push_back(&d);
  // Only pointers are sorted, so the caller's deals are neither copied nor reordered; they must
  // stay in place until the rows are built. Deals of equal difference keep their arrival order,
  // which also decides which of them survive the cut.
  std::stable_sort(sample.begin(), sample.end(), [](const GlobalDeal* a, const GlobalDeal* b) {
    return a->difference_total > b->difference_total;
  });
  if (sample.size() > SNAPSHOT_TOP_ROWS) sample.resize(SNAPSHOT_TOP_ROWS);

  core::Json top = core::Json::array();
  for (const GlobalDeal* d : sample) {
    core::Json row = core::Json::object();
    row["name"] = d->name;
    row["id"] = d->id;
    row["quality"] = d->quality;
    row["buy"] = d->cheapest;
    row["profit"] = d->difference_total;
    row["sales_per_day"] = d->stats.sales_per_day ? core::Json(*d->stats.sales_per_day) : core::Json();
    top.push_back(std::move(row));
  }
  core::Json record = core::Json::object();
  record["time"] = snapshot_time(when);
  record["region"] = std::string(region);
  record["checked"] = processed;
  // This is the count passed in, not the number of rows: 250 deals are recorded as 250 beside a
  // top list of 100.
  record["deals"] = found;
  record["top"] = std::move(top);
  return core::dump_line(record);
}

bool append_snapshot_line(const std::filesystem::path& file, std::string_view line) {
  try {
    core::append_line(file, line);
    return true;
  } catch (const core::Failure&) {
    return false;
  }
}

}  // namespace kr::scan::engine
