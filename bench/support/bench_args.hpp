// The command line of a benchmark: "--help" (or "-h") prints its usage and ends with status 0; an argument
// it cannot read prints what was wrong and the usage on standard error and ends with status 2, before
// anything is measured.
//
//   kr::bench::CommandLine line(argc, argv, kUsage);
//   double seconds = 10;
//   while (line.next()) {
//     if (!line.number("--seconds", seconds, 1.0, 3600.0)) line.refuse();
//   }
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace kr::bench {

class CommandLine {
 public:
  CommandLine(int argc, char** argv, const char* usage) : argc_(argc), argv_(argv), usage_(usage) {
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        std::fputs(usage, stdout);
        std::exit(0);
      }
    }
  }

  // Steps to the next argument; false when none is left.
  bool next() { return ++at_ < argc_; }
  std::string_view arg() const { return argv_[at_]; }
  bool is(std::string_view option) const { return arg() == option; }

  // When the argument is `option`: reads the number after it into `value`, refusing one that is not a
  // number from `min` to `max`. Returns whether the argument was `option`.
  template <typename T>
  bool number(std::string_view option, T& value, T min, T max) {
    if (!is(option)) return false;
    if (at_ + 1 >= argc_) refuse(std::string(option) + " needs a value");
    const std::string_view text = argv_[++at_];
    T read{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (ec != std::errc() || end != text.data() + text.size() || read < min || read > max)
      refuse(std::string(option) + " takes a number from " + text_of(min) + " to " + text_of(max) +
             ", not '" + std::string(text) + "'");
    value = read;
    return true;
  }
  // Reads a bare number (an argument in its place, as "kr_bench_pacing 5").
  template <typename T>
  void positional(const char* what, T& value, T min, T max) {
    const std::string_view text = arg();
    T read{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (ec != std::errc() || end != text.data() + text.size() || read < min || read > max)
      refuse(std::string(what) + " is a number from " + text_of(min) + " to " + text_of(max) + ", not '" +
             std::string(text) + "'");
    value = read;
  }

  // Ends the program: the argument cannot be read.
  [[noreturn]] void refuse(const std::string& why = {}) const {
    const std::string text = why.empty() ? "cannot read the argument '" + std::string(arg()) + "'" : why;
    std::fprintf(stderr, "%s: %s\n%s", program().c_str(), text.c_str(), usage_);
    std::exit(2);
  }

 private:
  template <typename T>
  static std::string text_of(T value) {
    if constexpr (std::is_floating_point_v<T>) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
      return text;
    } else {
      return std::to_string(value);
    }
  }
  std::string program() const {
    const std::string_view path = argv_[0];
    return std::string(path.substr(path.find_last_of('/') + 1));
  }
  int argc_;
  char** argv_;
  const char* usage_;
  int at_ = 0;
};

}  // namespace kr::bench
