/*
 * Tests the updater's state machine alone, with no window, network or process. The functions under
 * test work on one UpdateCheckState and reach their surroundings through UpdaterPorts, whose
 * recording version writes the calls into a log. The test plays the worker: after
 * begin_update_check it calls update_check_done or update_check_failed itself. A check ends in
 * idle, or in downloading after a yes; from there a failure leads back to idle and a successful
 * start to close_program. Comparing whole logs fixes the order of the calls as well as their
 * content.
 */
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/failure.hpp"

namespace kr::update {
namespace {

using Kind = core::RecordingDialogs::Kind;

// Records what the updater does around it, in order; workers are not run, the test hands their outcomes back.
class RecordingPorts : public UpdaterPorts {
 public:
  void set_status(const std::string& text) override { log.push_back("status " + text); }
  void set_button_enabled(bool enabled) override {
    log.push_back(enabled ? "button normal" : "button disabled");
  }
  core::Dialogs& dialogs() override { return *dialog_box; }
  // Only notes the request, so the check counts as running until the test reports an outcome.
  void start_check(bool silent) override { log.push_back(silent ? "check silent" : "check"); }
  void start_download(const UpdateManifest& manifest) override {
    log.push_back("download " + manifest.version);
  }
  void start_process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& working_dir) override {
    // Each argument gets its own brackets, so one argument with a blank inside cannot pass for
    // two.
    std::string entry = "start " + program.string();
    for (const auto& a : arguments) entry += " [" + a + "]";
    log.push_back(entry + " in " + working_dir.string());
    // Thrown after the entry is logged, so a failed start is still visible in the log.
    if (launch_failure) throw *launch_failure;
  }
  void close_program() override { log.push_back("close"); }

  // Hands the log over and leaves it empty, so the next comparison sees only later calls.
  std::vector<std::string> take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  core::RecordingDialogs recorded;
  // A pointer, so that a test can put in its own dialogs; that object has to outlive the calls
  // made through these ports.
  core::Dialogs* dialog_box = &recorded;
  // Empty means that the start succeeds.
  std::optional<core::Failure> launch_failure;
};

// Fills only the fields these tests need; the address, digest and size keep their defaults.
UpdateManifest manifest(const std::string& version, const std::string& notes = "") {
  UpdateManifest m;
  m.version = version;
  m.notes = notes;
  m.filename = "KovraAuctionRadar_Setup_v" + version + ".exe";
  return m;
}

class Updater : public testing::Test {
 protected:
  // Clears what it returns, so each round of a loop counts from zero. It reads ports_.recorded, so
  // a test that replaces dialog_box has to ask its own object.
  std::vector<core::RecordingDialogs::Shown> dialogs() {
    auto shown = ports_.recorded.shown();
    ports_.recorded.clear();
    return shown;
  }
  UpdateCheckState state_;
  RecordingPorts ports_;
};

TEST_F(Updater, AClickDuringACheckDoesNothing) {
  begin_update_check(state_, ports_, true);
  EXPECT_TRUE(state_.running());
  // The log below holds a single start, the silent one: the click neither begins a second check
  // nor leaves a status.
  begin_update_check(state_, ports_, false);
  EXPECT_EQ(ports_.take(), (std::vector<std::string>{"status Обновления: проверка…", "check silent"}));
  // The silent flag comes back with the outcome, the same one that start_check was given.
  update_check_failed(state_, ports_, "[Errno 111] Connection refused", true);
  EXPECT_FALSE(state_.running());
  EXPECT_EQ(ports_.take(), std::vector<std::string>{"status Обновления: недоступны"});
}

TEST_F(Updater, FailuresAndCurrentVersionsSpeakOnlyWhenNotSilent) {
  struct Case {
    const char* name;
    bool silent;
    // Gets the flag of the case, so that the start and the outcome of a check agree on it.
    std::function<void(UpdateCheckState&, UpdaterPorts&, bool)> outcome;
    std::string status;
    std::string dialog;  // empty: none
  };
  // 0.22.10 is older than 0.23.3 because the middle group decides, 22 < 23; the last group no
  // longer counts.
  const Case cases[] = {
      {"silent and offline", true,
       [](auto& s, auto& p, bool silent) { update_check_failed(s, p, "Kovra offline", silent); },
       "Обновления: недоступны", ""},
      {"from the button and offline", false,
       [](auto& s, auto& p, bool silent) { update_check_failed(s, p, "HTTP 500", silent); },
       "Обновления: недоступны", "Не удалось проверить обновления:\nHTTP 500"},
      {"silent, the same version", true,
       [](auto& s, auto& p, bool silent) { update_check_done(s, p, manifest("0.23.3"), silent, "0.23.3"); },
       "Версия актуальна", ""},
      {"from the button, an older version is no offer", false,
       [](auto& s, auto& p, bool silent) { update_check_done(s, p, manifest("0.22.10"), silent, "0.23.3"); },
       "Версия актуальна", "Установлена последняя версия."},
  };
  for (const Case& c : cases) {
    begin_update_check(state_, ports_, c.silent);
    // Drops the entries of the start, which leaves only what the outcome does.
    ports_.take();
    c.outcome(state_, ports_, c.silent);
    // Every outcome has to end in idle, or the next round's begin_update_check would do nothing.
    EXPECT_EQ(state_.phase, UpdaterPhase::idle) << c.name;
    EXPECT_EQ(ports_.take(), std::vector<std::string>{"status " + c.status}) << c.name;
    const auto shown = dialogs();
    if (c.dialog.empty()) {
      EXPECT_TRUE(shown.empty()) << c.name;
    } else {
      ASSERT_EQ(shown.size(), 1u) << c.name;
      // Even a failed check is shown as information; the error kind belongs to failed downloads
      // and starts.
      EXPECT_EQ(shown[0].kind, Kind::info) << c.name;
      EXPECT_EQ(shown[0].title, "Обновления") << c.name;
      EXPECT_EQ(shown[0].message, c.dialog) << c.name;
    }
  }
}

TEST_F(Updater, ANewerVersionIsAskedEvenWhenSilentAndNoAsksAgainNextTime) {
  // Round 0 is silent and round 1 is not. The same question in both shows that a no is not
  // remembered in state_.
  for (int round = 0; round < 2; ++round) {
    begin_update_check(state_, ports_, round == 0);
    update_check_done(state_, ports_, manifest("0.24.0"), round == 0, "0.23.3");
    EXPECT_EQ(state_.phase, UpdaterPhase::idle);
    EXPECT_EQ(ports_.take(),
              (std::vector<std::string>{"status Обновления: проверка…", round == 0 ? "check silent" : "check",
                                        "status Доступна версия 0.24.0"}));
    const auto shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::yes_no);
    EXPECT_EQ(shown[0].title, "Обновление программы");
    EXPECT_EQ(shown[0].message,
              "Доступна новая версия Kovra Auction Radar: 0.24.0\nСейчас установлена: 0.23.3\n\n"
              "Скачать и установить сейчас?");
  }
}

// While the question is open (a modal dialog runs the event loop), the start-up timer's check starts nothing.
class ReenteringDialogs : public core::RecordingDialogs {
 public:
  // Stands in for the event loop of a modal box: it runs after the question is raised and before
  // the answer is returned. It may be left empty.
  std::function<void()> while_asking;
  bool ask_yes_no(const std::string& title, const std::string& message) override {
    if (while_asking) while_asking();
    // Called for its record only; its answer is dropped and yes is returned.
    RecordingDialogs::ask_yes_no(title, message);
    return true;
  }
};

TEST_F(Updater, YesDownloadsAndNoCheckStartsWhileAskingOrDownloading) {
  ReenteringDialogs asking;
  // From here on dialogs go to this local object, so they are read from it at the end and not
  // through dialogs().
  ports_.dialog_box = &asking;
  asking.while_asking = [this] { begin_update_check(state_, ports_, true); };
  begin_update_check(state_, ports_, false);
  ports_.take();
  update_check_done(state_, ports_, manifest("0.24.0", "Заметки"), false, "0.23.3");
  EXPECT_EQ(state_.phase, UpdaterPhase::downloading);
  // No "check silent" appears, so the check tried during the question was turned away. The
  // download is requested last, after the button and the status already show it.
  EXPECT_EQ(ports_.take(), (std::vector<std::string>{"status Доступна версия 0.24.0", "button disabled",
                                                     "status Обновление: загрузка…", "download 0.24.0"}));
  // The same attempt in the downloading phase must leave no trace either.
  begin_update_check(state_, ports_, true);
  EXPECT_EQ(ports_.take(), std::vector<std::string>{});

  update_download_failed(state_, ports_, "Контрольная сумма установщика не совпадает. Обновление отменено.");
  EXPECT_EQ(state_.phase, UpdaterPhase::idle);
  // The failure undoes the disabled button before it sets the status.
  EXPECT_EQ(ports_.take(), (std::vector<std::string>{"button normal", "status Обновление: ошибка загрузки"}));
  const auto shown = asking.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].kind, Kind::error);
  EXPECT_EQ(shown[1].title, "Обновление");
  EXPECT_EQ(shown[1].message, "Контрольная сумма установщика не совпадает. Обновление отменено.");
}

TEST_F(Updater, TheVerifiedInstallerStartsWithSlashSInItsFolderThenTheProgramCloses) {
  // Sets by hand the phase that a yes leaves behind, so the launch can be tested without a check
  // and a question.
  state_.phase = UpdaterPhase::downloading;
  const std::filesystem::path path = "/data/KovraRadar/updates/KovraAuctionRadar_Setup_v0.24.0.exe";
  launch_verified_update(state_, ports_, path);
  // The working folder is the parent of the installer's path. Closing comes last, once the start
  // has returned without an exception.
  EXPECT_EQ(ports_.take(), (std::vector<std::string>{
                               "status Обновление: запуск установщика",
                               "start " + path.string() + " [/S] in /data/KovraRadar/updates", "close"}));
  EXPECT_TRUE(dialogs().empty());
}

TEST_F(Updater, AStartThatFailsIsADownloadFailureAndTheProgramStays) {
  state_.phase = UpdaterPhase::downloading;
  const std::filesystem::path path = "/u/KovraAuctionRadar_Setup_v0.24.0.exe";
  // The number becomes the system's text: 13 gives "[Errno 13] Permission denied: " followed by
  // the quoted path.
  ports_.launch_failure = core::os_error(13, "'" + path.string() + "'");
  launch_verified_update(state_, ports_, path);
  EXPECT_EQ(state_.phase, UpdaterPhase::idle);
  const auto log = ports_.take();
  // The status and the attempted start come first, then the two entries of a failure. There is no
  // "close", so the program goes on running.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "button normal");
  EXPECT_EQ(log[3], "status Обновление: ошибка загрузки");
  const auto shown = dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, Kind::error);
  EXPECT_EQ(shown[0].message,
            "Не удалось запустить установщик:\n[Errno 13] Permission denied: '" + path.string() + "'");
}

}  // namespace
}  // namespace kr::update
