// The Windows wake-up of the post queue: a private message posted to a message-only window of the GUI
// thread. Tcl's Windows notifier dispatches every message of its thread inside Tcl_DoOneEvent (and so do
// the modal loops of native dialogs), so the window procedure drains the queue on the GUI thread.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

#include "tk/state.hpp"

namespace kr::tk::detail {
namespace {

// In the range a window class has for itself, so no other message is mistaken for it.
constexpr UINT WAKE_MESSAGE = WM_APP + 1;
constexpr const wchar_t* CLASS_NAME = L"KovraRadarPostWake";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WAKE_MESSAGE) return DefWindowProcW(window, message, wparam, lparam);
  if (auto* wake = reinterpret_cast<PostWake*>(GetWindowLongPtrW(window, GWLP_USERDATA))) wake->deliver();
  return 0;
}

// The module that holds window_procedure.
HINSTANCE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&window_procedure), &module);
  return module;
}

// Registered once per process; every Tk object makes its own window of the class.
ATOM window_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = window_procedure;
    description.hInstance = this_module();
    description.lpszClassName = CLASS_NAME;
    return RegisterClassExW(&description);
  }();
  return atom;
}

std::system_error last_error(const char* what) {
  return std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

PostWake::PostWake() = default;

// May run on a worker (the last Poster let go there), where the window cannot be destroyed: the owner has
// unwatched already, on the GUI thread.
PostWake::~PostWake() = default;

void PostWake::watch(Drain drain, void* data) {
  if (!window_class()) throw last_error("RegisterClassExW");
  // Belongs to the calling thread, the GUI thread: the messages posted to it go to that thread's queue.
  HWND window =
      CreateWindowExW(0, CLASS_NAME, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, this_module(), nullptr);
  if (!window) throw last_error("CreateWindowExW");
  drain_ = drain;
  data_ = data;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
}

void PostWake::unwatch() noexcept {
  if (!window_) return;
  HWND window = static_cast<HWND>(window_);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);  // the wake-ups still queued for it are dropped with it
  window_ = nullptr;
  drain_ = nullptr;
  data_ = nullptr;
}

bool PostWake::signal() noexcept {
  // Fails only when the thread's message queue is full (10,000 messages); the next post tries again.
  return window_ && PostMessageW(static_cast<HWND>(window_), WAKE_MESSAGE, 0, 0);
}

// Each message is one wake-up, used up by its delivery: nothing is left to clear.
void PostWake::clear() noexcept {}

}  // namespace kr::tk::detail
#endif
