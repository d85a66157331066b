// A stand-in installer for the tests of the Windows process start. It writes what it was started with to
// record.txt beside itself (UTF-8, whole or not at all), then ends:
//   crt <word>        each word of its command line as the C run-time read it (wmain), its own name first
//   shell <word>      each word as CommandLineToArgvW reads the same command line
//   folder <path>     its working folder
//   handle <state>    for the handle value in KR_PROBE_HANDLE: "file <its path>" when it is a file's handle
//                     here, else "closed" ("none" without the variable)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 1 ? static_cast<std::size_t>(n - 1) : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring own_folder() {
  wchar_t path[32768];
  const DWORD n = GetModuleFileNameW(nullptr, path, 32768);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string handle_state() {
  wchar_t value[32];
  if (!GetEnvironmentVariableW(L"KR_PROBE_HANDLE", value, 32)) return "none";
  const auto handle =
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(value, nullptr, 10)));
  // The value may name some other object of this process: only a file counts.
  wchar_t name[32768];
  if (GetFileType(handle) != FILE_TYPE_DISK) return "closed";
  const DWORD n = GetFinalPathNameByHandleW(handle, name, 32768, 0);
  return "file " + (n ? utf8(name) : std::string("?"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::string record;
  for (int i = 0; i < argc; ++i) record += "crt " + utf8(argv[i]) + "\n";
  int count = 0;
  if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) record += "shell " + utf8(words[i]) + "\n";
    LocalFree(words);
  }
  wchar_t folder[32768];
  const DWORD length = GetCurrentDirectoryW(32768, folder);
  record += "folder " + utf8(std::wstring(folder, length).c_str()) + "\n";
  record += "handle " + handle_state() + "\n";

  const std::wstring part = own_folder() + L"record.part", done = own_folder() + L"record.txt";
  HANDLE file =
      CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  const bool ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
                  written == record.size();
  CloseHandle(file);
  if (!ok || !MoveFileExW(part.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING)) return 3;
  return 0;
}
