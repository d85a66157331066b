// The Windows browser opener against a stand-in browser: the stand-in installer's recorder
// (kr_argument_recorder.exe, beside this test program) registered as the http and https handler of this
// process only. RegOverridePredefKey points this process's HKEY_CLASSES_ROOT at a key of the test, which
// the shell reads under wine; on a Windows whose user has chosen a default browser, the shell may ask that
// browser instead.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/utf16.hpp"
#include "platform/open_url.hpp"
#include "platform/system.hpp"

namespace kr::platform {
namespace {

namespace fs = std::filesystem;

void set_text(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class WindowsOpenUrl : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kr_open_url_" + std::to_string(GetCurrentProcessId())) /
              core::path_from_utf8("Браузер по умолчанию");
    fs::remove_all(folder_.parent_path());
    fs::create_directories(folder_);
    browser_ = folder_ / "browser.exe";
    fs::copy_file(executable_dir() / "kr_argument_recorder.exe", browser_);

    classes_name_ = L"Software\\KovraRadarTests\\" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, classes_name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &classes_, nullptr),
              ERROR_SUCCESS);
    for (const wchar_t* scheme : {L"http", L"https"}) {
      HKEY protocol = nullptr, command = nullptr;
      RegCreateKeyExW(classes_, scheme, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &protocol, nullptr);
      set_text(protocol, L"URL Protocol", L"");
      RegCreateKeyExW(protocol, L"shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &command,
                      nullptr);
      set_text(command, nullptr, L"\"" + browser_.wstring() + L"\" \"%1\"");
      RegCloseKey(command);
      RegCloseKey(protocol);
    }
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (classes_) RegCloseKey(classes_);
    RegDeleteTreeW(HKEY_CURRENT_USER, classes_name_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER,
                  L"Software\\KovraRadarTests");  // once no other test process has one there
    std::error_code ignored;
    fs::remove_all(folder_.parent_path(), ignored);
  }

  // The stand-in's record once it has written it (the shell does not wait for the browser), else "".
  std::string record(int timeout_ms = 20000) {
    const fs::path file = folder_ / "record.txt";
    for (int waited = 0; !fs::exists(file) && waited < timeout_ms; waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    std::error_code ignored;
    fs::remove(file, ignored);
    return text.str();
  }

  fs::path folder_, browser_;
  std::wstring classes_name_;
  HKEY classes_ = nullptr;
};

// The browser gets the link as its one word: blanks, quotes and backslashes, which the shell's command
// template could split or unquote, arrive percent-encoded; Cyrillic arrives as it is.
TEST_F(WindowsOpenUrl, TheBrowserGetsTheLinkAsOneWord) {
  struct Case {
    const char* name;
    const char* link;
    const char* arrives;
  };
  const Case cases[] = {
      {"https, Cyrillic", "https://t.me/kovra_support?start=Привет",
       "https://t.me/kovra_support?start=Привет"},
      {"http, a blank", "http://example.org/a b", "http://example.org/a%20b"},
      {"a quote and a flag after it", "https://a.example/\" --new-window \"x",
       "https://a.example/%22%20--new-window%20%22x"},
      {"a backslash before a quote", "https://a.example/x\\\" y", "https://a.example/x%5C%22%20y"},
      {"a trailing backslash", "https://a.example/x\\", "https://a.example/x%5C"},
  };
  const std::string program = core::path_utf8(browser_);
  for (const Case& c : cases) {
    ASSERT_TRUE(open_url(c.link)) << c.name;
    const std::string got = record();
    EXPECT_EQ(got.substr(0, got.find("folder ")),
              "crt " + program + "\ncrt " + c.arrives + "\nshell " + program + "\nshell " + c.arrives + "\n")
        << c.name;
  }
}

TEST_F(WindowsOpenUrl, OtherLinksStartNothing) {
  for (const char* link : {"file:///C:/windows/system32/notepad.exe", "C:\\windows\\notepad.exe", "--help",
                           "javascript:alert(1)", "https://"})
    EXPECT_FALSE(open_url(link)) << link;
  EXPECT_EQ(record(1000), "");
}

}  // namespace
}  // namespace kr::platform
