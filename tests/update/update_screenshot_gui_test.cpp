// Pictures of the updater for people to look at, with the real message boxes: the offer after a press of
// "ПРОВЕРИТЬ ОБНОВЛЕНИЯ" (build/artifacts/update_offer.png), the download under way (update_download.png) and
// the installer's start failing on Linux with the system's reason (update_start_failed.png). The timer of a
// Tcl command does each step while the modal box runs its own event loop.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "app/window_fixture.hpp"
#include "support/artifacts_dir.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/update_host.hpp"
#include "tk/tk_dialogs.hpp"
#include "ui/main/widget_paths.hpp"

extern char** environ;

namespace kr::test {
namespace {

namespace paths = ui::paths;

// The whole screen, as `import -window root` takes it.
void save_screen(const std::filesystem::path& file) {
  const std::string path = file.string();
  std::vector<char*> argv = {const_cast<char*>("import"), const_cast<char*>("-window"),
                             const_cast<char*>("root"), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "import", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
}

using UpdateScreens = WindowTest;

TEST_F(UpdateScreens, OfferDownloadAndTheFailedStartOnLinux) {
  FakeService service;
  FakeUpdateHost host(service, "0.24.0", 12u << 20, "Быстрее сканирует и точнее считает медиану.");
  // The download stays under way, a third of it sent, until its picture is taken.
  const int gate = service.new_gate();
  host.hold_installer_after(4u << 20, gate);
  tk::TkDialogs real_dialogs(gui);
  bool closed = false;
  installer_hooks_.close_program = [&closed] { closed = true; };
  open_window_with(real_dialogs, service.base_url(), service.ca_pem());
  gui.call({"wm", "geometry", ".", "1500x860+0+0"});
  gui.call({"wm", "deiconify", "."});
  ASSERT_TRUE(pump_until([&] { return gui.call({"winfo", "viewable", "."}).as_bool(); }, 3000));
  pump_for(300);

  const std::string box = ".__tk__messagebox";
  const auto dir = artifacts_dir();
  int stage = 0;
  std::vector<std::string> seen;  // message box texts
  const auto box_shown = [&] {
    return gui.call({"winfo", "exists", box}).as_bool() && gui.call({"winfo", "viewable", box}).as_bool();
  };
  gui.command("kr_update_screens_step", [&](tk::Args) {
    if (stage == 0 && box_shown()) {
      gui.call({"update"});
      save_screen(dir / "update_offer.png");
      seen.push_back(gui.call({box + ".msg", "cget", "-text"}).str());
      gui.call({box + ".yes", "invoke"});
      stage = 1;
    } else if (stage == 1 && service.held_at(gate) > 0) {
      gui.call({"update"});
      save_screen(dir / "update_download.png");
      seen.push_back(cget(std::string(paths::ui_update_state), "-text") + " / " +
                     cget(std::string(paths::update_button), "-state"));
      service.open_gate(gate);
      stage = 2;
    } else if (stage == 2 && box_shown()) {
      gui.call({"update"});
      save_screen(dir / "update_start_failed.png");
      seen.push_back(gui.call({box + ".msg", "cget", "-text"}).str());
      gui.call({box + ".ok", "invoke"});
      stage = 3;
    }
    if (stage < 3) gui.call({"after", 100, "kr_update_screens_step"});
    return tk::Obj();
  });
  struct Unregister {  // also when an assertion ends the test early: no late step reaches these locals
    tk::Tk& gui;
    ~Unregister() { gui.delete_command("kr_update_screens_step"); }
  } unregister{gui};
  gui.call({"after", 100, "kr_update_screens_step"});
  gui.call({paths::update_button, "invoke"});  // the newcomer's press, before the start-up check
  ASSERT_TRUE(pump_until([&] { return stage == 3; }, 30000)) << "stage " << stage;

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].find("Доступна новая версия Kovra Auction Radar: 0.24.0"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1], "Обновление: загрузка… / disabled");
  EXPECT_EQ(seen[2].rfind("Не удалось запустить установщик:\n[Errno 13] Permission denied: '", 0), 0u)
      << seen[2];
  EXPECT_EQ(cget(std::string(paths::update_button), "-state"), "normal");
  EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace kr::test
