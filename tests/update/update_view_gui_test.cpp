// The updater on the main window against the fake update host: status texts, dialogs, the offer, the
// download and the installer's start.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "domain/version.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/update_host.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

using Kind = core::RecordingDialogs::Kind;

constexpr std::size_t INSTALLER_BYTES = 3 * 1048576 + 11;

class UpdateCheck : public WindowTest {
 protected:
  // The window with recorders in place of the installer's start (unless `real_start`) and the program's end.
  KovraAuctionRadar& open(bool real_start = false) {
    if (!real_start) {
      installer_hooks_.start_process = [this](const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              const std::filesystem::path& folder) {
        launches_.push_back({program, arguments, folder, update_label(), button_state(), closed_});
      };
    }
    installer_hooks_.close_program = [this] { closed_ = true; };
    return open_window(service_.base_url(), service_.ca_pem());
  }
  std::string update_label() { return cget(std::string(ui::paths::ui_update_state), "-text"); }
  std::string button_state() { return cget(std::string(ui::paths::update_button), "-state"); }
  bool check_done() { return !window_->update_check.running(); }
  std::filesystem::path updates_dir() const { return data_dir_ / "updates"; }

  // A manual check whose offer is taken ends in the error dialog "Обновление" with `message` after the
  // offer, the button enabled again and the failure in the label.
  void check_fails_with(KovraAuctionRadar& w, const std::string& message) {
    w.check_for_updates_async();
    ASSERT_TRUE(pump_until([&] { return other_dialogs().size() == 2; }, 8000));
    const auto shown = other_dialogs();
    EXPECT_EQ(shown[1].kind, Kind::error);
    EXPECT_EQ(shown[1].title, "Обновление");
    EXPECT_EQ(shown[1].message, message);
    EXPECT_EQ(button_state(), "normal");
    EXPECT_EQ(update_label(), "Обновление: ошибка загрузки");
  }

  struct Launch {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path folder;
    std::string label_then, button_then;
    // The value of closed_ when the installer was started; false means that the program had not
    // been told to end yet.
    bool closed_before;
  };
  FakeService service_;
  std::vector<Launch> launches_;
  bool closed_ = false;
};

TEST_F(UpdateCheck, TheSilentStartUpCheckOnlySaysTheVersionIsCurrent) {
  // Offering the program's own version makes "current" the right answer whatever APP_VERSION is.
  FakeUpdateHost host(service_, domain::APP_VERSION, 100);
  open();
  // No check is called here: the window's start-up timer begins it, hence the longer limit.
  ASSERT_TRUE(pump_until([&] { return update_label() == "Версия актуальна"; }, 8000));
  // A silent check must show nothing; each dialog is reported with its text, which says more than
  // a wrong count.
  for (const auto& d : other_dialogs()) ADD_FAILURE() << "dialog " << d.title << ": " << d.message;
  std::size_t manifest_requests = 0;
  // The comparison adds 0 or 1, so other requests the window may send to the same service are left
  // out.
  for (const auto& r : service_.requests()) manifest_requests += r.path == "/updates/windows/latest";
  EXPECT_EQ(manifest_requests, 1u);
}

TEST_F(UpdateCheck, AnOlderVersionIsNeverOfferedAndAManualCheckSaysSo) {
  FakeUpdateHost host(service_, "0.22.9", 100);
  KovraAuctionRadar& w = open();
  // Starts a manual check at once, without waiting for the start-up timer; being manual, it must
  // answer with a dialog even when there is nothing to offer.
  w.check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return check_done(); }));
  EXPECT_EQ(update_label(), "Версия актуальна");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, Kind::info);
  EXPECT_EQ(shown[0].title, "Обновления");
  EXPECT_EQ(shown[0].message, "Установлена последняя версия.");
}

TEST_F(UpdateCheck, ANewerVersionIsOfferedEvenWhenSilentAndNoAsksAgain) {
  FakeUpdateHost host(service_, "0.24.0", 100, "Быстрее сканирует.");
  open();
  // No answer is scripted, and the recorder then says no, as the missing installer requests at the
  // end confirm.
  ASSERT_TRUE(pump_until([&] { return !other_dialogs().empty(); }, 8000));
  EXPECT_EQ(update_label(), "Доступна версия 0.24.0");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, Kind::yes_no);
  EXPECT_EQ(shown[0].title, "Обновление программы");
  EXPECT_EQ(shown[0].message, "Доступна новая версия Kovra Auction Radar: 0.24.0\nСейчас установлена: " +
                                  std::string(domain::APP_VERSION) +
                                  "\n\nБыстрее сканирует.\n\nСкачать и установить сейчас?");
  // "No": the status stays, the button stays enabled and the next check asks again.
  EXPECT_EQ(button_state(), "normal");
  // The second question can appear only if the refusal put the updater back to idle; a check that
  // is still running would make this call do nothing.
  window_->check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return other_dialogs().size() == 2; }));
  EXPECT_EQ(update_label(), "Доступна версия 0.24.0");
  EXPECT_EQ(host.installer_requests(), 0u);
}

TEST_F(UpdateCheck, AnHttpErrorShowsItsCodeInTheManualChecksDialog) {
  FakeUpdateHost host(service_, "0.24.0", 100);
  // Set before the window opens, so that the first request for the manifest already meets the
  // error.
  host.set_manifest(ManifestVariant::server_error);
  KovraAuctionRadar& w = open();
  w.check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return check_done(); }));
  EXPECT_EQ(update_label(), "Обновления: недоступны");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  // The first line is fixed and the second is the text of the failure, here the status code.
  EXPECT_EQ(shown[0].message, "Не удалось проверить обновления:\nHTTP 500");
}

TEST_F(UpdateCheck, YesDownloadsAndHandsTheInstallerToTheStartBeforeTheWindowCloses) {
  FakeUpdateHost host(service_, "0.24.0", INSTALLER_BYTES);
  dialogs_.script_yes_no(true);
  KovraAuctionRadar& w = open();
  w.check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return update_label() == "Обновление: загрузка…"; }));
  EXPECT_EQ(button_state(), "disabled");
  w.check_for_updates_async();  // the button is disabled; the start-up timer's check starts nothing either
  EXPECT_EQ(update_label(), "Обновление: загрузка…");
  ASSERT_TRUE(pump_until([&] { return closed_; }, 8000));

  const auto installer = updates_dir() / "KovraAuctionRadar_Setup_v0.24.0.exe";
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].program, installer);
  EXPECT_EQ(launches_[0].arguments, std::vector<std::string>{"/S"});
  EXPECT_EQ(launches_[0].folder, updates_dir());
  EXPECT_FALSE(launches_[0].closed_before);
  EXPECT_EQ(launches_[0].label_then, "Обновление: запуск установщика");
  EXPECT_EQ(launches_[0].button_then, "disabled");
  EXPECT_EQ(std::filesystem::file_size(installer), INSTALLER_BYTES);
  EXPECT_FALSE(std::filesystem::exists(updates_dir() / "KovraAuctionRadar_Setup_v0.24.0.exe.part"));
  pump_for(2600);  // past the start-up check: no second offer, no second download
  EXPECT_EQ(host.installer_requests(), 1u);
  EXPECT_EQ(other_dialogs().size(), 1u);
}

TEST_F(UpdateCheck, AFailedDownloadShowsItsTextAloneAndEnablesTheButtonAgain) {
  FakeUpdateHost host(service_, "0.24.0", INSTALLER_BYTES);
  host.set_installer(InstallerVariant::flipped_byte);
  dialogs_.script_yes_no(true);
  KovraAuctionRadar& w = open();
  ASSERT_NO_FATAL_FAILURE(
      check_fails_with(w, "Контрольная сумма установщика не совпадает. Обновление отменено."));
  EXPECT_TRUE(launches_.empty());
  EXPECT_TRUE(std::filesystem::is_empty(updates_dir()));
}

// A link that another program left under the temporary file's name: the download fails with the reason
// in the dialog, and neither the link nor the user's file it points to is touched.
TEST_F(UpdateCheck, ALinkInThePartsPlaceFailsTheDownloadAndIsLeftAsItWas) {
  FakeUpdateHost host(service_, "0.24.0", INSTALLER_BYTES);
  dialogs_.script_yes_no(true);
  const auto part = updates_dir() / "KovraAuctionRadar_Setup_v0.24.0.exe.part";
  std::filesystem::create_directories(updates_dir());
  write_data("notes.txt", "the user's own notes");
  std::filesystem::create_symlink(data_dir_ / "notes.txt", part);
  KovraAuctionRadar& w = open();
  ASSERT_NO_FATAL_FAILURE(
      check_fails_with(w, "Not a regular file (a symbolic link): '" + part.string() + "'"));
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(std::filesystem::read_symlink(part), data_dir_ / "notes.txt");
  EXPECT_EQ(read_data("notes.txt"), "the user's own notes");
  EXPECT_FALSE(std::filesystem::exists(updates_dir() / "KovraAuctionRadar_Setup_v0.24.0.exe"));
}

// The real start on Linux: a downloaded ".exe" is no program here, and the system says why.
TEST_F(UpdateCheck, OnLinuxTheInstallersStartFailsWithTheSystemsReason) {
  FakeUpdateHost host(service_, "0.24.0", 1000);
  dialogs_.script_yes_no(true);
  KovraAuctionRadar& w = open(/*real_start=*/true);
  const auto installer = updates_dir() / "KovraAuctionRadar_Setup_v0.24.0.exe";
  ASSERT_NO_FATAL_FAILURE(check_fails_with(
      w, "Не удалось запустить установщик:\n[Errno 13] Permission denied: '" + installer.string() + "'"));
  EXPECT_FALSE(closed_);
  EXPECT_TRUE(std::filesystem::exists(installer));  // the verified installer stays
}

}  // namespace
}  // namespace kr::test
