#include "catalogue/item_fields.hpp"

#include "core/text.hpp"

namespace kr::catalogue {
namespace {

const core::Json* member(const core::Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Takes null so that a member() lookup can be passed straight in; an absent key then counts the
// same as blank text.
std::optional<std::string> usable_text(const core::Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  if (core::is_blank(text)) return std::nullopt;
  return core::strip(text);
}

}  // namespace

std::optional<std::string> extract_item_name(const core::Json& data) {
  if (!data.is_object()) return std::nullopt;
  const core::Json* name = member(data, "name");
  if (name == nullptr) return std::nullopt;
  // A string name settles the result: when it is blank, the keys of the object form are not tried.
  if (name->is_string()) return usable_text(name);
  if (!name->is_object()) return std::nullopt;
  if (const core::Json* lines = member(*name, "lines"); lines != nullptr && lines->is_object()) {
    if (auto ru = usable_text(member(*lines, "ru"))) return ru;
  }
  if (auto ru = usable_text(member(*name, "ru"))) return ru;
  return usable_text(member(*name, "text"));
}

std::string_view file_name_stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return file_name;
  // Leading dots do not start an extension: "..json" keeps its whole name.
  if (file_name.find_first_not_of('.') >= dot) return file_name;
  return file_name.substr(0, dot);
}

std::string id_from_file_name(std::string_view file_name) {
  return std::string(file_name_stem(file_name));
}

bool is_item_file_name(std::string_view file_name) {
  constexpr std::string_view ENDING = ".json";
  if (file_name.size() < ENDING.size()) return false;
  const std::string_view tail = file_name.substr(file_name.size() - ENDING.size());
  for (std::size_t i = 0; i < ENDING.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ENDING[i]) return false;
  }
  return true;
}

std::optional<ItemRecord> item_record_from_json(const core::Json& value, std::string_view file_name,
                                                std::string_view folder) {
  if (!value.is_object()) return std::nullopt;
  ItemRecord record;
  const core::Json* id = member(value, "id");
  record.id = id != nullptr && core::is_truthy(*id) ? core::text_form(*id) : id_from_file_name(file_name);
  std::optional<std::string> name = extract_item_name(value);
  if (!name) return std::nullopt;
  record.name = std::move(*name);
  const core::Json* category = member(value, "category");
  // Blankness only decides the choice: a category in use is stored untrimmed, unlike the name.
  if (category != nullptr && category->is_string() &&
      !core::is_blank(category->get_ref<const std::string&>()))
    record.category = category->get<std::string>();
  else
    record.category = std::string(folder);
  return record;
}

}  // namespace kr::catalogue
