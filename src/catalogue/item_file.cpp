#include "catalogue/item_file.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "catalogue/item_fields.hpp"
#include "core/failure.hpp"
#include "core/json.hpp"
#include "core/numbers.hpp"
#include "core/text.hpp"
#include "core/user_file.hpp"

namespace kr::catalogue {
namespace {

namespace dom = simdjson::dom;

bool starts_with_bom(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

// Finds the text of the document's top-level `id` (the last one, when the key is repeated) if it is a
// number the parser holds as a float.
class TopLevelIdToken final : public nlohmann::json_sax<core::Json> {
 public:
  std::optional<std::string> token;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t& text) override {
    if (at_id()) token = text;
    return true;
  }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    if (depth_ == 1) key_ = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    token.reset();
    return false;
  }

 private:
  bool at_id() const { return depth_ == 1 && key_ == "id"; }
  bool scalar() {
    if (at_id()) token.reset();
    return true;
  }
  bool open() {
    scalar();
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
  std::string key_;
};

// A whole number too large for 64 bits is held as a float; its id is still its decimal digits as
// written (JSON allows no leading zeros, so the written digits are the number's own).
std::optional<std::string> whole_number_id(const core::Json& value, std::string_view bytes) {
  if (!value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  if (id == value.end() || !id->is_number_float()) return std::nullopt;
  TopLevelIdToken finder;
  if (!core::Json::sax_parse(bytes.begin(), bytes.end(), &finder) || !finder.token) return std::nullopt;
  if (finder.token->find_first_of(".eE") != std::string::npos) return std::nullopt;
  return finder.token;
}

// The program's own parser decides (it refuses a byte-order mark and too deep a nesting itself); no value
// when it refuses the text.
std::optional<ItemRecord> reference_record(std::string_view bytes, std::string_view file_name,
                                           std::string_view folder) {
  try {
    const core::Json value = core::parse_json(bytes);
    std::optional<ItemRecord> record = item_record_from_json(value, file_name, folder);
    if (record) {
      if (std::optional<std::string> digits = whole_number_id(value, bytes)) record->id = std::move(*digits);
    }
    return record;
  } catch (...) {
    return std::nullopt;
  }
}

// The last value stored under `key` (a repeated key keeps its last value, as in a parsed mapping).
bool last_member(dom::object object, std::string_view key, dom::element& out) {
  bool found = false;
  for (dom::key_value_pair field : object) {
    if (field.key == key) {
      out = field.value;
      found = true;
    }
  }
  return found;
}

bool usable_text(dom::element value, std::string& out) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return false;
  text = core::strip_view(text);
  if (text.empty()) return false;
  out.assign(text);
  return true;
}

bool extract_name(dom::element name, std::string& out) {
  if (name.is_string()) return usable_text(name, out);
  dom::object object;
  if (name.get_object().get(object) != simdjson::SUCCESS) return false;
  dom::element part;
  dom::object lines;
  if (last_member(object, "lines", part) && part.get_object().get(lines) == simdjson::SUCCESS &&
      last_member(lines, "ru", part) && usable_text(part, out))
    return true;
  if (last_member(object, "ru", part) && usable_text(part, out)) return true;
  return last_member(object, "text", part) && usable_text(part, out);
}

enum class IdForm { given, from_file_name, needs_reference };

// The stored id's text form (core::text_form) for the kinds the fast path handles itself.
IdForm extract_id(dom::element id, std::string& out) {
  switch (id.type()) {
    case dom::element_type::STRING: {
      const std::string_view text = id.get_string().value_unsafe();
      if (text.empty()) return IdForm::from_file_name;
      out.assign(text);
      return IdForm::given;
    }
    case dom::element_type::INT64: {
      const std::int64_t v = id.get_int64().value_unsafe();
      if (v == 0) return IdForm::from_file_name;
      out = std::to_string(v);
      return IdForm::given;
    }
    case dom::element_type::UINT64: {
      const std::uint64_t v = id.get_uint64().value_unsafe();
      if (v == 0) return IdForm::from_file_name;
      out = std::to_string(v);
      return IdForm::given;
    }
    case dom::element_type::DOUBLE: {
      const double v = id.get_double().value_unsafe();
      if (v == 0.0) return IdForm::from_file_name;
      out = core::python_float_repr(v);
      return IdForm::given;
    }
    case dom::element_type::BOOL:
      if (!id.get_bool().value_unsafe()) return IdForm::from_file_name;
      out = "True";
      return IdForm::given;
    case dom::element_type::NULL_VALUE:
      return IdForm::from_file_name;
    case dom::element_type::ARRAY:
      return id.get_array().value_unsafe().size() == 0 ? IdForm::from_file_name : IdForm::needs_reference;
    case dom::element_type::OBJECT:
      return id.get_object().value_unsafe().size() == 0 ? IdForm::from_file_name : IdForm::needs_reference;
  }
  return IdForm::needs_reference;
}

enum class FastOutcome { record, skipped, needs_reference };

// Fills `record` in place, so that its texts keep their memory from one file to the next.
FastOutcome fast_record(dom::element root, std::string_view file_name, std::string_view folder,
                        ItemRecord& record) {
  dom::object object;
  if (root.get_object().get(object) != simdjson::SUCCESS) return FastOutcome::skipped;
  dom::element id, name, category;
  bool has_id = false, has_name = false, has_category = false;
  for (dom::key_value_pair field : object) {
    if (field.key == "id") {
      id = field.value;
      has_id = true;
    } else if (field.key == "name") {
      name = field.value;
      has_name = true;
    } else if (field.key == "category") {
      category = field.value;
      has_category = true;
    }
  }
  const IdForm id_form = has_id ? extract_id(id, record.id) : IdForm::from_file_name;
  if (id_form == IdForm::needs_reference) return FastOutcome::needs_reference;
  if (id_form == IdForm::from_file_name) record.id.assign(file_name_stem(file_name));
  if (!has_name || !extract_name(name, record.name)) return FastOutcome::skipped;
  std::string_view category_text;
  if (has_category && category.get_string().get(category_text) == simdjson::SUCCESS &&
      !core::is_blank(category_text))
    record.category.assign(category_text);
  else
    record.category.assign(folder);
  return FastOutcome::record;
}

}  // namespace

// What a read needs to know of the file.
struct FileToRead {
  const std::filesystem::path::string_type& path;
  std::string_view file_name;
  std::string_view folder;
  bool listed_regular;
};

struct ItemFileReader::Impl {
  dom::parser parser;
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::filesystem::path::string_type path;  // of a listed file
  ItemRecord record;                        // of the last read

  // simdjson's depth limit (1024 unless told) made ours, so that it refuses what core::parse_json refuses;
  // the limit stays with the parser when it grows for larger files.
  explicit Impl(std::size_t expected_bytes) {
    if (!fit(std::max(expected_bytes, simdjson::SIMDJSON_PADDING))) throw std::bad_alloc();
    if (expected_bytes > 0) reserve(expected_bytes);
  }

  // Room in the parser and its document for a file of `size` bytes, grown by at least half each time: the
  // parser on its own would size its document to each new largest file, a new block every few files.
  bool fit(std::size_t size) {
    if (size <= parser.capacity() && size <= parser.doc.capacity()) return true;
    const std::size_t room = std::max(size, parser.capacity() + parser.capacity() / 2);
    return parser.allocate(room, MAX_ITEM_FILE_DEPTH) == simdjson::SUCCESS &&
           parser.doc.allocate(room) == simdjson::SUCCESS;
  }

  // The whole file into `buffer` (with simdjson's padding after it); no value when it cannot be read. The
  // file layer never waits on a named pipe that happens to carry a ".json" name and takes regular files of
  // at most core::ITEM_FILE_BOUND bytes only.
  std::optional<std::string_view> read_bytes(const FileToRead& file) {
    std::optional<std::size_t> length;
    if (file.listed_regular) length = read_listed_regular(file.path);
    if (!length) {
      try {
        length = core::read_file_into(file.path, core::ITEM_FILE_BOUND, [this](std::size_t size) {
          reserve(size);
          return buffer.get();
        });
      } catch (const core::Failure&) {
        return std::nullopt;
      }
    }
    std::memset(buffer.get() + *length, 0, simdjson::SIMDJSON_PADDING);
    return std::string_view(buffer.get(), *length);
  }

  // A file that the listing showed as a regular file: one open (not following a link, never waiting) and
  // one fstat of what was opened, where the file layer stats the path before it opens it. Only a regular
  // file within the bound is read; anything else (the name became a link or something else since the
  // listing, a file too large, a failed call) gives no value, and the file layer then judges the path as
  // it judges any file.
  std::optional<std::size_t> read_listed_regular(const std::filesystem::path::string_type& path) {
#ifdef _WIN32
    (void)path;
    return std::nullopt;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::size_t> length;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) <= core::ITEM_FILE_BOUND) {
      const auto size = static_cast<std::size_t>(st.st_size);
      reserve(size);
      std::size_t got = 0;
      bool failed = false;
      while (got < size) {  // a file that grows while it is read is cut at its size when opened
        const ssize_t n = ::read(fd, buffer.get() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (!failed) length = got;  // a failed read is left to the file layer, which reports it as ever
    }
    ::close(fd);
    return length;
#endif
  }

  const ItemRecord* read(const FileToRead& file, ParseMode mode);

  void reserve(std::size_t size) {
    const std::size_t needed = size + simdjson::SIMDJSON_PADDING;
    if (needed <= capacity) return;
    capacity = std::max(needed, capacity * 2);
    buffer = std::make_unique_for_overwrite<char[]>(capacity);
  }
};

ItemFileReader::ItemFileReader(std::size_t expected_bytes) : impl_(std::make_unique<Impl>(expected_bytes)) {}
ItemFileReader::~ItemFileReader() = default;

const ItemRecord* ItemFileReader::Impl::read(const FileToRead& file, ParseMode mode) {
  const std::optional<std::string_view> bytes = read_bytes(file);
  if (!bytes) return nullptr;
  const auto by_reference = [&]() -> const ItemRecord* {
    std::optional<ItemRecord> made = reference_record(*bytes, file.file_name, file.folder);
    if (!made) return nullptr;
    record = std::move(*made);
    return &record;
  };
  if (mode == ParseMode::reference) return by_reference();
  if (starts_with_bom(*bytes)) return nullptr;
  if (!fit(bytes->size())) return by_reference();  // no memory for the fast parse: as its own failure
  dom::element root;
  const simdjson::error_code error =
      parser.parse(bytes->data(), bytes->size(), /*realloc_if_needed=*/false).get(root);
  if (error == simdjson::UTF8_ERROR) return nullptr;  // refused by every strict UTF-8 reader
  if (error != simdjson::SUCCESS) return by_reference();
  switch (fast_record(root, file.file_name, file.folder, record)) {
    case FastOutcome::record:
      return &record;
    case FastOutcome::skipped:
      return nullptr;
    case FastOutcome::needs_reference:
      return by_reference();
  }
  return nullptr;
}

std::optional<ItemRecord> ItemFileReader::read(const ItemFile& file, ParseMode mode) {
  const ItemRecord* record = impl_->read({file.path, file.file_name, file.folder, file.listed_regular}, mode);
  if (record == nullptr) return std::nullopt;
  return *record;
}

const ItemRecord* ItemFileReader::read(const WalkFolder& folder, const ListedFile& file, ParseMode mode) {
  append_file_path(impl_->path, folder.path, folder.native_name(file));
  return impl_->read({impl_->path, folder.file_name(file), folder.category, file.regular}, mode);
}

}  // namespace kr::catalogue
