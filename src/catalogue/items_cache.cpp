#include "catalogue/items_cache.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "catalogue/catalogue_build.hpp"
#include "core/failure.hpp"
#include "core/json.hpp"

namespace kr::catalogue {
namespace {

core::Failure write_failure(int err, const std::filesystem::path& path) {
  return core::os_error(err, "'" + path.string() + "'");
}

// The file opened for writing, emptied and written from its start: the same file, no temporary one. A
// write cut short leaves a file without its closing bracket, which the next start does not use.
void write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw write_failure(errno, path);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw write_failure(err, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) throw write_failure(errno, path);
}

}  // namespace

std::optional<std::vector<ItemRecord>> load_database_cache(const std::filesystem::path& items_cache_file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(items_cache_file, ec)) return std::nullopt;
  core::Json value;
  try {
    value = core::parse_json(core::read_file_bytes(items_cache_file));
  } catch (...) {
    return std::nullopt;
  }
  if (!value.is_array() || value.empty()) return std::nullopt;
  std::vector<ItemRecord> records;
  records.reserve(value.size());
  for (const core::Json& element : value) {
    if (!element.is_object()) continue;
    const auto id = element.find("id");
    const auto name = element.find("name");
    if (id == element.end() || name == element.end() || !core::is_truthy(*id) || !core::is_truthy(*name))
      continue;
    const auto category = element.find("category");
    records.push_back(
        {core::text_form(*id), core::text_form(*name),
         category != element.end() && category->is_string() ? category->get<std::string>() : std::string()});
  }
  if (records.empty()) return std::nullopt;
  return add_known_market_items(std::move(records));
}

void write_items_cache(const std::filesystem::path& items_cache_file,
                       const std::vector<ItemRecord>& records) {
  core::Json array = core::Json::array();
  for (const ItemRecord& r : records) {
    core::Json object = core::Json::object();
    object["id"] = r.id;
    object["name"] = r.name;
    object["category"] = r.category;
    array.push_back(std::move(object));
  }
  write_in_place(items_cache_file, core::dump_pretty(array));
}

}  // namespace kr::catalogue
