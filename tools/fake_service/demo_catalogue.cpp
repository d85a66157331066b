/*
 * Collects item ids and artefact ids from one items cache or from a tree of item files.
 * load_demo_catalogue picks the branch by the kind of path, parses through read_json and hands
 * results to add, which fills both sets. A cache that does not parse to a list throws, while a bad
 * item file is passed over.
 */
#include "demo_catalogue.hpp"

#include <stdexcept>

#include "core/json.hpp"
#include "core/user_file.hpp"

namespace kr::demo {
namespace {

namespace fs = std::filesystem;
using core::Json;

std::optional<Json> read_json(const fs::path& file) {
  try {
    return core::parse_json(core::read_file_bytes(file, core::ITEMS_CACHE_BOUND));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The id in text form: a non-empty text, or a whole number as its digits.
std::string id_text(const Json& record) {
  if (!record.is_object()) return {};
  auto it = record.find("id");
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  return {};
}

// Only the start counts, in either case: "Artefact/gravity" matches, "other/artefact" does not.
bool is_artefact_category(std::string category) {
  for (char& c : category) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return category.rfind("artefact", 0) == 0;
}

// Repeated ids collapse in the sets, and one artefact record is enough to mark an id, so artefacts
// stays a subset of items.
void add(DemoCatalogue& out, const std::string& id, const std::string& category) {
  if (id.empty()) return;
  out.items.insert(id);
  if (is_artefact_category(category)) out.artefacts.insert(id);
}

}  // namespace

DemoCatalogue load_demo_catalogue(const fs::path& path) {
  DemoCatalogue out;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    const auto cache = read_json(path);
    if (!cache || !cache->is_array()) throw std::runtime_error("not an items cache: " + path.string());
    for (const Json& record : *cache) {
      const Json category = record.is_object() ? record.value("category", Json("")) : Json("");
      add(out, id_text(record), category.is_string() ? category.get<std::string>() : "");
    }
    return out;
  }
  if (!fs::is_directory(path, ec)) throw std::runtime_error("no such file or folder: " + path.string());
  const fs::path items = fs::is_directory(path / "ru" / "items", ec) ? path / "ru" / "items" : path;
  // increment sets ec afresh, so an error from one file's checks does not stop the walk; an error
  // in the walk itself ends it and keeps the ids found so far.
  for (fs::recursive_directory_iterator it(items, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".json" || !it->is_regular_file(ec)) continue;
    const auto record = read_json(it->path());
    if (!record || !record->is_object()) continue;
    std::string id = id_text(*record);
    if (id.empty()) id = it->path().stem().string();
    std::string category;
    if (auto c = record->find("category"); c != record->end() && c->is_string())
      category = c->get<std::string>();
    // A blank category falls back to the folder below items: artefact/gravity/art3.json gives
    // "artefact/gravity", which add counts as an artefact.
    if (category.find_first_not_of(" \t\r\n") == std::string::npos)
      category = fs::relative(it->path().parent_path(), items, ec).generic_string();
    add(out, id, category);
  }
  return out;
}

}  // namespace kr::demo
