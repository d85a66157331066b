#include "scan/engine/snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/json.hpp"

namespace kr::scan::engine {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

std::string snapshot_time(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
  std::int64_t secs = micros / 1000000;
  std::int64_t frac = micros % 1000000;
  if (frac < 0) {
    frac += 1000000;
    --secs;
  }
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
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
  record["deals"] = found;
  record["top"] = std::move(top);
  return core::dump_line(record);
}

bool append_snapshot_line(const std::filesystem::path& file, std::string_view line) {
  // Non-blocking, and regular files only: a named pipe or a device in the file's place is never waited on.
  Fd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t size = st.st_size;

  std::string bytes;
  if (size > 0) {
    char last = '\n';
    if (::pread(fd.get(), &last, 1, size - 1) != 1) return false;
    if (last != '\n') bytes += '\n';
  }
  bytes.append(line);
  bytes += '\n';

  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (written > 0 && ::ftruncate(fd.get(), size) != 0) { /* nothing more can be done */
      }
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return ::close(fd.release()) == 0;
}

}  // namespace kr::scan::engine
