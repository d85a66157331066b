// The support button hands the support contact link to the desktop's browser opener as one argument, with
// no shell between, and returns at once; without a link it starts nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/window_fixture.hpp"
#include "support/stand_in_browser.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

namespace paths = ui::paths;

// A main window whose PATH finds a stand-in xdg-open (test::StandInBrowser) that records its arguments.
class SupportLinkTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    browser_.emplace(root_);
  }
  void TearDown() override {
    browser_.reset();
    WindowTest::TearDown();
  }

  void open_with_link(const std::string& url) {
    app::WindowSetup setup = make_setup(test::UNREACHABLE_SERVICE, some_ca_pem());
    setup.support_contact_url = url;
    window_ = std::make_unique<KovraAuctionRadar>(gui, setup, dialogs_);
  }

  std::optional<test::StandInBrowser> browser_;
};

TEST_F(SupportLinkTest, TheButtonHandsTheLinkToTheBrowserAsOneWord) {
  // Blanks, quotes and shell syntax must reach the opener unchanged, as a single argument.
  const std::string url = "https://t.me/kovra_support?start=a b;touch x&c=$(id)`id`'\"";
  open_with_link(url);
  gui.call({paths::support_button, "invoke"});
  ASSERT_TRUE(test::pump_until([&] { return std::filesystem::exists(browser_->record()); }, 5000));
  EXPECT_EQ(read_file(browser_->record()), "1\n" + url + "\n");
  EXPECT_TRUE(other_dialogs().empty()) << "nothing is shown inside the program";
}

TEST_F(SupportLinkTest, WithoutALinkNothingIsStarted) {
  open_with_link("");
  gui.call({paths::support_button, "invoke"});
  test::pump_for(300);
  EXPECT_FALSE(std::filesystem::exists(browser_->record()));
  EXPECT_TRUE(other_dialogs().empty());
}

}  // namespace
}  // namespace kr
