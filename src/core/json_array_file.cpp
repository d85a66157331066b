#include "core/json_array_file.hpp"

#include "core/failure.hpp"

namespace kr::core {

JsonArrayRead read_json_array_file(UserFile& file) {
  JsonArrayRead read;
  FileRead bytes = file.read();
  if (bytes.status == FileRead::Status::missing) return read;
  if (bytes.status == FileRead::Status::failed) {
    read.status = JsonArrayRead::Status::unreadable;
    read.failure = std::move(bytes.failure);
    return read;
  }
  try {
    Json value = parse_json(bytes.bytes, HugeNumbers::infinite);
    if (value.is_array()) {
      read.status = JsonArrayRead::Status::loaded;
      read.elements.reserve(value.size());
      for (auto& element : value) read.elements.push_back(std::move(element));
      return read;
    }
    read.status = JsonArrayRead::Status::not_array;
  } catch (const std::exception&) {
    read.status = JsonArrayRead::Status::damaged;
  }
  // The next save replaces what could not be used: keep what the file held first.
  read.failure = file.keep_damaged_copy(bytes.bytes);
  return read;
}

void write_json_array_file(UserFile& file, const std::vector<Json>& elements) {
  Json array = Json::array();
  for (const auto& element : elements) array.push_back(element);
  file.write(dump_pretty(array, HugeNumbers::infinite));
}

bool save_or_tell(Dialogs& dialogs, const std::string& title, const std::string& lead,
                  const std::function<void()>& save) {
  try {
    save();
    return true;
  } catch (const std::exception& e) {
    dialogs.show_error(title, lead + message_of(e));
    return false;
  }
}

}  // namespace kr::core
