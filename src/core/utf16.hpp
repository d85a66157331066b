// The program's text is UTF-8 everywhere; the Win32 API and Windows file names are UTF-16. This file
// converts between the two (written once, portably, and tested on every system) and turns UTF-8 text into
// a std::filesystem::path and back without the narrow code page, which libstdc++'s path(std::string) and
// path::string() use on Windows and which cannot hold a Cyrillic name. No other conversion lives here.
//
//   utf8_to_utf16("Юля") == u"Юля";   utf16_to_utf8(u"\xD83D") == "\xEF\xBF\xBD" (U+FFFD for a lone half)
//   path_utf8(path_from_utf8("C:\\Users\\Юля\\AppData\\Local")) == "C:\\Users\\Юля\\AppData\\Local"
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kr::core {

// Each fault of the UTF-8 text (as core/utf8.hpp finds them) becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Each surrogate half without its partner becomes U+FFFD (Windows file names may hold such halves).
std::string utf16_to_utf8(std::u16string_view text);

// The path named by UTF-8 text: on Windows through UTF-16, elsewhere the bytes as they are.
std::filesystem::path path_from_utf8(std::string_view text);

// The UTF-8 text of a path, for messages, Tcl, libcurl and file formats: on Windows from its UTF-16 name,
// elsewhere its bytes as they are (a name that is not UTF-8 stays so; callers that need valid text
// replace the faults themselves).
std::string path_utf8(const std::filesystem::path& path);

#ifdef _WIN32
// The same conversions over the wchar_t strings of the Win32 API.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);
#endif

}  // namespace kr::core
