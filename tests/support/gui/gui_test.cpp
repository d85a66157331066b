// Helpers for GUI tests.
#include "support/gui/gui_test.hpp"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

// POSIX leaves it to the program to declare this; save_screenshot passes it on so that `import`
// inherits the environment, DISPLAY included.
extern char** environ;

namespace kr::test {
namespace {

// Guards `errors`, which the handler fills and take_background_errors empties.
std::mutex errors_mutex;
std::vector<std::string> errors;

}  // namespace

void record_background_errors() {
  tk().set_background_error_handler([](const std::string& message, const std::string& info) {
    std::fprintf(stderr, "Background error: %s\n%s\n", message.c_str(), info.c_str());
    std::lock_guard lock(errors_mutex);
    errors.push_back(message);
  });
}

std::vector<std::string> take_background_errors() {
  std::lock_guard lock(errors_mutex);
  std::vector<std::string> taken;
  taken.swap(errors);
  return taken;
}

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  return tk().pump_until(done, timeout_ms);
}

void pump_for(int milliseconds) {
  // The condition never holds, so events are handled until the time-out.
  tk().pump_until([] { return false; }, milliseconds);
}

std::string cget(const std::string& widget, const std::string& option) {
  return tk().call({widget, "cget", option}).str();
}

void save_screenshot(const std::string& window, const std::filesystem::path& file) {
  tk::Tk& gui = tk();
  // Tk calls a window viewable only when it and its ancestors up to the toplevel are mapped, which
  // can take some events.
  if (!pump_until([&] { return gui.call({"winfo", "viewable", window}).as_bool(); }, 3000))
    throw std::runtime_error("save_screenshot: " + window + " is not shown");
  // Lets pending redraws finish, so the picture shows the current content.
  gui.call({"update"});
#ifdef _WIN32
  (void)file;
  throw std::runtime_error(
      "save_screenshot: imagemagick's import takes the pictures, on the Linux build only");
#else
  const std::string id = gui.call({"winfo", "id", window}).str();
  const std::string path = file.string();
  std::vector<char*> argv = {const_cast<char*>("import"), const_cast<char*>("-window"),
                             const_cast<char*>(id.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "import", nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so the message uses `rc`, not errno.
  if (rc != 0)
    throw std::runtime_error(std::string("save_screenshot: cannot run import: ") + std::strerror(rc));
  int status = 0;
  // A signal can interrupt the wait; only then is it repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(file))
    throw std::runtime_error("save_screenshot: import failed for " + window);
#endif
}

void destroy_root_children() {
  tk::Tk& gui = tk();
  for (const tk::Obj& child : gui.call({"winfo", "children", "."}).elements()) gui.call({"destroy", child});
}

// The order matters: errors raised while clearing an earlier test's widgets are recorded, then
// thrown away, and do not count against this test.
void GuiTest::SetUp() {
  record_background_errors();
  destroy_root_children();
  take_background_errors();
}

void GuiTest::TearDown() {
  // Destroyed first, so that errors from the widgets' own clean-up are still collected below. The
  // cap of 10000 ends the loop even if events keep creating new ones.
  destroy_root_children();
  // The events already pending, so that their errors count for this test (pump_for(0) would handle none).
  for (int handled = 0; handled < 10000 && gui.do_one_event(false); ++handled) {
  }
  for (const std::string& error : take_background_errors())
    ADD_FAILURE() << "unexpected background error: " << error;
}

}  // namespace kr::test
