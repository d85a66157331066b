#include "core/ini.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/failure.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

namespace kr::core {
namespace {

// Compared exactly, so "[default]" opens an ordinary section.
constexpr std::string_view DEFAULT_SECTION = "DEFAULT";

// The plain space is let through first because it belongs to U_SPACE_SEPARATOR itself; other
// characters of that class, such as U+00A0, are escaped by python_repr.
bool printable(char32_t cp) {
  if (cp == ' ') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

std::string line_label(std::size_t lineno) {
  // Large enough for a 64-bit number: 6 characters of "[line ", up to 20 digits, "]" and the final
  // zero make 28.
  char buf[32];
  std::snprintf(buf, sizeof buf, "[line %2zu]", lineno);
  return buf;
}

// Lines with their ends, after turning "\r\n" and "\r" into "\n" as text files are read.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // The "\n" of a "\r\n" pair is skipped so that the pair ends one line, not two; the line
      // numbers in fault texts depend on it.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      c = '\n';
    }
    current += c;
    if (c == '\n') {
      lines.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next line is
      // built.
      current.clear();
    }
  }
  // A last line without an end is kept, and a text that ends in "\n" gets no extra empty line:
  // both "a\nb" and "a\nb\n" give two lines.
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

// Number of code points before the first one that is not white space.
std::size_t indent_of(std::string_view line) {
  // Each white space character counts as one, so a tab indents no further than a single space.
  std::size_t count = 0;
  for (char32_t cp : core::to_u32(line)) {
    if (!core::is_space(cp)) break;
    ++count;
  }
  return count;
}

std::string rstrip(std::string_view s) {
  // strip() never removes a leading non-space, so strip the text with a guard in front.
  std::string guarded = "x" + std::string(s);
  return core::strip(guarded).substr(1);
}

}  // namespace

std::string python_repr(std::string_view text) {
  const std::u32string cps = core::to_u32(text);
  const bool has_single = cps.find(U'\'') != std::u32string::npos;
  const bool has_double = cps.find(U'"') != std::u32string::npos;
  // Double quotes are used only when they save escaping. A text with both kinds stays in single
  // quotes, with its single quotes escaped: it's "x" becomes 'it\'s "x"'.
  const char quote = has_single && !has_double ? '"' : '\'';
  std::string out(1, quote);
  for (char32_t cp : cps) {
    char buf[16];
    if (cp == static_cast<char32_t>(quote) || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (printable(cp)) {
      core::append_utf8(out, cp);
    } else {
      if (cp < 0x100)
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
      else if (cp < 0x10000)
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      else
        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  out += quote;
  return out;
}

IniFile IniFile::parse(std::string_view text, const std::string& source) {
  if (auto fault = core::first_utf8_fault(text))
    throw core::Failure("UnicodeDecodeError", core::describe_utf8_fault(text, *fault), fault->reason);

  // Sections while reading: values kept as lines, joined with "\n" at the end. Draft 0 is DEFAULT.
  struct Draft {
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
  };
  std::vector<Draft> drafts{{std::string(DEFAULT_SECTION), {}}};
  constexpr std::size_t NO_INDEX = static_cast<std::size_t>(-1);
  std::size_t current = NO_INDEX;  // draft of the section being read
  std::size_t option = NO_INDEX;   // value of that draft that a more indented line continues
  std::string section_name;
  std::size_t indent_level = 0;
  std::set<std::string> sections_added;
  std::set<std::pair<std::string, std::string>> options_added;
  std::vector<std::string> errors;
  const std::string where = "While reading from " + python_repr(source) + " ";

  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t lineno = i + 1;
    const std::string stripped = core::strip(line);
    const bool comment = !stripped.empty() && (stripped[0] == '#' || stripped[0] == ';');
    const std::string value = comment ? std::string() : stripped;

    if (value.empty()) {
      // An empty line inside a value is kept (trailing ones are dropped at the end); a comment is not.
      if (!comment && current != NO_INDEX && option != NO_INDEX)
        drafts[current].values[option].second.emplace_back();
      continue;
    }
    const std::size_t indent = indent_of(line);
    if (current != NO_INDEX && option != NO_INDEX && indent > indent_level) {
      drafts[current].values[option].second.push_back(value);
      continue;
    }
    indent_level = indent;

    const std::size_t close = value.rfind(']');
    if (value[0] == '[' && close != std::string::npos && close >= 2) {
      section_name = value.substr(1, close - 1);
      option = NO_INDEX;
      // Every header counts once, DEFAULT's too.
      if (!sections_added.insert(section_name).second)
        throw core::Failure("DuplicateSectionError", where + line_label(lineno) + ": section " +
                                                         python_repr(section_name) + " already exists");
      if (section_name == DEFAULT_SECTION) {
        current = 0;
        continue;
      }
      drafts.push_back({section_name, {}});
      current = drafts.size() - 1;
      continue;
    }
    if (current == NO_INDEX) {
      throw core::Failure("MissingSectionHeaderError",
                          "File contains no section headers.\nfile: " + python_repr(source) +
                              ", line: " + std::to_string(lineno) + "\n" + python_repr(line));
    }
    const std::size_t sep = value.find_first_of("=:");
    if (sep == std::string::npos) {
      errors.push_back(line_label(lineno) + ": " + python_repr(line));
      continue;
    }
    const std::string raw_key = rstrip(std::string_view(value).substr(0, sep));
    if (raw_key.empty()) errors.push_back(line_label(lineno) + ": " + python_repr(line));
    const std::string key = core::to_lower(raw_key);
    if (!options_added.insert({section_name, key}).second)
      throw core::Failure("DuplicateOptionError", where + line_label(lineno) + ": option " +
                                                      python_repr(key) + " in section " +
                                                      python_repr(section_name) + " already exists");
    auto& values = drafts[current].values;
    values.push_back({key, {core::strip(std::string_view(value).substr(sep + 1))}});
    option = values.size() - 1;
  }

  if (!errors.empty()) {
    // The faults are read by a person: the first few are listed, the rest only counted.
    std::string message = "Source contains parsing errors: " + python_repr(source);
    const std::size_t listed = std::min(errors.size(), MAX_LISTED_FAULTS);
    for (std::size_t k = 0; k < listed; ++k) message += "\n\t" + errors[k];
    if (errors.size() > listed) message += "\n\t... and " + std::to_string(errors.size() - listed) + " more";
    throw core::Failure("ParsingError", message);
  }

  IniFile ini;
  for (std::size_t d = 0; d < drafts.size(); ++d) {
    Section section{drafts[d].name, {}};
    for (auto& [key, value_lines] : drafts[d].values) {
      std::string joined;
      for (std::size_t k = 0; k < value_lines.size(); ++k) {
        if (k) joined += '\n';
        joined += value_lines[k];
      }
      section.values.emplace_back(key, rstrip(joined));
    }
    if (d == 0)
      ini.defaults_ = std::move(section);
    else
      ini.sections_.push_back(std::move(section));
  }
  return ini;
}

// The key must already be in lower case, as the comparison is exact. The result points into s and
// is valid only as long as s is unchanged.
const std::string* IniFile::find(const Section& s, const std::string& key) {
  for (const auto& [k, v] : s.values)
    if (k == key) return &v;
  return nullptr;
}

bool IniFile::has_section(std::string_view name) const {
  for (const auto& s : sections_)
    if (s.name == name) return true;
  return false;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  const std::string k = core::to_lower(key);
  if (section != DEFAULT_SECTION) {
    const Section* found = nullptr;
    // At most one section can match, since parse refuses a repeated name.
    for (const auto& s : sections_)
      if (s.name == section) found = &s;
    // Must come before the look into defaults_, or an unknown section would seem to hold the
    // DEFAULT keys.
    if (!found) return std::nullopt;
    if (const std::string* v = find(*found, k)) return *v;
  }
  if (const std::string* v = find(defaults_, k)) return *v;
  return std::nullopt;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

}  // namespace kr::core
