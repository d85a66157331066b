// The support button hands the support contact link to the desktop's browser opener as one argument, with
// no shell between, and returns at once; without a link it starts nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/window_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

namespace paths = ui::paths;

// A main window whose PATH finds a stand-in xdg-open that writes its argument count and arguments, one a
// line, to a file (written whole, then renamed, so a reader never sees half of it).
class SupportLinkTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    bin_ = root_ / "bin";
    record_ = root_ / "xdg-open.args";
    std::filesystem::create_directories(bin_);
    write_file(bin_ / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record_.string() +
                                      ".part' && mv '" + record_.string() + ".part' '" + record_.string() +
                                      "'\n");
    ::chmod((bin_ / "xdg-open").c_str(), 0755);
    if (const char* path = std::getenv("PATH")) old_path_ = path;
    ::setenv("PATH", (bin_.string() + ":" + old_path_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  void TearDown() override {
    if (old_path_)
      ::setenv("PATH", old_path_->c_str(), 1);
    else
      ::unsetenv("PATH");
    WindowTest::TearDown();
  }

  void open_with_link(const std::string& url) {
    app::WindowSetup setup = make_setup(test::UNREACHABLE_SERVICE, some_ca_pem());
    setup.support_contact_url = url;
    window_ = std::make_unique<KovraAuctionRadar>(gui, setup, dialogs_);
  }

  std::filesystem::path bin_, record_;
  std::optional<std::string> old_path_;
};

TEST_F(SupportLinkTest, TheButtonHandsTheLinkToTheBrowserAsOneWord) {
  // Blanks, quotes and shell syntax must reach the opener unchanged, as a single argument.
  const std::string url = "https://t.me/kovra_support?start=a b;touch x&c=$(id)`id`'\"";
  open_with_link(url);
  gui.call({paths::support_button, "invoke"});
  ASSERT_TRUE(test::pump_until([&] { return std::filesystem::exists(record_); }, 5000));
  EXPECT_EQ(read_file(record_), "1\n" + url + "\n");
  EXPECT_TRUE(other_dialogs().empty()) << "nothing is shown inside the program";
}

TEST_F(SupportLinkTest, WithoutALinkNothingIsStarted) {
  open_with_link("");
  gui.call({paths::support_button, "invoke"});
  test::pump_for(300);
  EXPECT_FALSE(std::filesystem::exists(record_));
  EXPECT_TRUE(other_dialogs().empty());
}

}  // namespace
}  // namespace kr
