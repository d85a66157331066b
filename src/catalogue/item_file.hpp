// Reads one item file into its catalogue record: the whole file in one read, then a strict parse. The fast
// path parses with simdjson; whatever simdjson refuses is judged again by the program's own JSON parser
// (core::parse_json), so both paths accept exactly the same files. One reader per thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "catalogue/folder_walk.hpp"
#include "catalogue/item_record.hpp"
#include "core/json.hpp"

namespace kr::catalogue {

enum class ParseMode {
  fast,       // simdjson, falling back to core::parse_json for what it refuses
  reference,  // core::parse_json only (slow; for comparison)
};

// Deepest nesting of arrays and objects accepted in an item file, the limit of core::parse_json; deeper
// files are skipped.
inline constexpr int MAX_ITEM_FILE_DEPTH = core::MAX_JSON_DEPTH;

class ItemFileReader {
 public:
  // Ready for files of up to `expected_bytes` without growing its buffers.
  explicit ItemFileReader(std::size_t expected_bytes = 0);
  ~ItemFileReader();
  ItemFileReader(const ItemFileReader&) = delete;
  ItemFileReader& operator=(const ItemFileReader&) = delete;

  // The record, or no value when the file is skipped: unreadable, not a regular file, larger than
  // core::ITEM_FILE_BOUND, not UTF-8, not
  // valid JSON (a byte-order mark included), nested too deeply, not an object, or without a usable name.
  std::optional<ItemRecord> read(const ItemFile& file, ParseMode mode = ParseMode::fast);
  // The same for a file of a listed folder, without a copy: the record lies in the reader until its next
  // read, and once the reader's memory has grown to the files, a read allocates nothing. Null when the
  // file is skipped.
  const ItemRecord* read(const WalkFolder& folder, const ListedFile& file, ParseMode mode = ParseMode::fast);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kr::catalogue
