// A small INI reader with the rules the program's settings files follow: "[name]" opens a section (names
// compared exactly), "key = value" or "key: value" sets a value (keys compared without letter case, white
// space around both dropped, the rest of the line is the value, "#" included), lines starting with "#" or
// ";" are comments, keys of "[DEFAULT]" are seen in every section, and a more indented line continues the
// value above it. Faults make the whole text unreadable: bytes that are not UTF-8, a value before the first
// section, a section or a key given twice, a line of neither form. A byte-order mark is not skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kr::core {

// Lines of neither form listed in a "ParsingError" text; the others are counted ("... and 12 more").
inline constexpr std::size_t MAX_LISTED_FAULTS = 10;

class IniFile {
 public:
  // Parses UTF-8 text. `source` names the file in fault texts. Throws core::Failure with kind
  // "UnicodeDecodeError", "MissingSectionHeaderError", "DuplicateSectionError", "DuplicateOptionError" or
  // "ParsingError" and a message describing the fault, e.g.
  //   "While reading from '/x/config.ini' [line  3]: option 'region' in section 'STALZONE' already exists".
  static IniFile parse(std::string_view text, const std::string& source);

  // True for a section of the text; "DEFAULT" is never a section.
  bool has_section(std::string_view name) const;
  // The value of `key` (any letter case) in `section`, else in DEFAULT; no value when `section` is missing.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  // Section names in the order of the text.
  std::vector<std::string> sections() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;  // key in lower case, value
  };
  static const std::string* find(const Section& s, const std::string& key);
  std::vector<Section> sections_;
  Section defaults_{"DEFAULT", {}};
};

// Python's repr() of a text: the quoting used in fault texts (abc -> 'abc', it's -> "it's", a newline as \n).
std::string python_repr(std::string_view text);

}  // namespace kr::core
