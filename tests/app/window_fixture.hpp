// Fixture of the main-window GUI tests: a temporary program folder (with a one-record items cache, so the
// catalogue loads silently) and data folder, recording dialogs, and the window built on the test's Tk.
// The service address defaults to a closed local port, so every request fails at once.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/kovra_auction_radar.hpp"
#include "core/dialogs.hpp"
#include "support/fake/test_ca.hpp"
#include "support/gui/gui_test.hpp"

namespace kr::test {

// Nothing listens here: connections are refused at once.
inline constexpr const char* UNREACHABLE_SERVICE = "https://127.0.0.1:9";

class WindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    root_ = std::filesystem::temp_directory_path() /
            ("kr_window_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
    std::filesystem::remove_all(root_);
    app_dir_ = root_ / "program";
    data_dir_ = root_ / "data" / "KovraRadar";
    std::filesystem::create_directories(app_dir_);
    std::filesystem::create_directories(data_dir_);
    write_file(app_dir_ / "items_cache.json",
               R"([{"id": "gdj6", "name": "Детектор узкого диапазона «Эльбрус»", "category": "device"}])");
  }

  void TearDown() override {
    window_.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(root_);
  }

  app::WindowSetup make_setup(const std::string& service_base_url, const std::string& ca_pem) const {
    app::WindowSetup setup{app::AppPaths::from(app_dir_, data_dir_), service_base_url, "", ca_pem};
    setup.installer_hooks = installer_hooks_;
    setup.telegram_poll_delay_ms = telegram_poll_delay_ms_;
    return setup;
  }

  // A bundle of its own when nothing is reached: a test CA made once per process.
  static std::string some_ca_pem() {
    static const std::string pem = TestCa::make().cert_pem();
    return pem;
  }

  KovraAuctionRadar& open_window(const std::string& service_base_url = UNREACHABLE_SERVICE,
                                 const std::string& ca_pem = some_ca_pem()) {
    return open_window_with(dialogs_, service_base_url, ca_pem);
  }
  KovraAuctionRadar& open_window_with(core::Dialogs& dialogs,
                                      const std::string& service_base_url = UNREACHABLE_SERVICE,
                                      const std::string& ca_pem = some_ca_pem()) {
    window_ = std::make_unique<KovraAuctionRadar>(gui, make_setup(service_base_url, ca_pem), dialogs);
    return *window_;
  }

  void close_window() { window_.reset(); }

  static void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write_data(const std::string& name, const std::string& bytes) const {
    write_file(data_dir_ / name, bytes);
  }
  std::string read_data(const std::string& name) const { return read_file(data_dir_ / name); }

  // The rows of a list box.
  std::vector<std::string> rows(const std::string& listbox) {
    std::vector<std::string> out;
    for (const tk::Obj& row : gui.call({listbox, "get", 0, "end"}).elements()) out.push_back(row.str());
    return out;
  }

  // The dialogs shown, leaving out the market view's load failure (title "Kovra Auction Radar"), which an
  // unreachable service gives for the first watched item.
  std::vector<core::RecordingDialogs::Shown> other_dialogs() const {
    std::vector<core::RecordingDialogs::Shown> out;
    for (auto& shown : dialogs_.shown()) {
      if (shown.title != "Kovra Auction Radar") out.push_back(shown);
    }
    return out;
  }

  core::RecordingDialogs dialogs_;
  // The seams of the setup that the next open_window passes; unset, as the executable leaves them.
  app::InstallerHooks installer_hooks_;
  std::optional<int> telegram_poll_delay_ms_;
  std::unique_ptr<KovraAuctionRadar> window_;
  std::filesystem::path root_, app_dir_, data_dir_;

 private:
  static inline int counter_ = 0;
};

}  // namespace kr::test
