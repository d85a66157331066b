// The Tk object: start-up, calls, variables, background errors and the event loop.
#include "tk/tk.hpp"

#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "tk/state.hpp"
#include "tk/utf8.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/utf16.hpp"
#endif

namespace kr::tk {
namespace detail {

TclError error_from(Tcl_Interp* interp, int code) {
  std::string message = Obj::borrow(Tcl_GetObjResult(interp)).str();
  std::string info;
  if (code == TCL_ERROR) {
    Obj options = Obj::adopt(Tcl_GetReturnOptions(interp, code));
    Tcl_Obj* value = nullptr;
    Obj key("-errorinfo");
    if (Tcl_DictObjGet(nullptr, options.get(), key.get(), &value) == TCL_OK && value)
      info = Obj::borrow(value).str();
  } else if (message.empty()) {
    message = "command returned code " + std::to_string(code);
  }
  Tcl_ResetResult(interp);
  return TclError(std::move(message), std::move(info));
}

void TkState::report(const std::string& message, const std::string& error_info) noexcept {
  try {
    if (background_error) {
      background_error(message, error_info);
      return;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Background error handler failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Background error handler failed\n");
  }
  std::fprintf(stderr, "Background error: %s\n%s\n", message.c_str(), error_info.c_str());
  std::fflush(stderr);
}

void TkState::run_guarded(const std::function<void()>& fn) noexcept {
  try {
    fn();
  } catch (const TclError& e) {
    report(e.what(), e.error_info());
  } catch (const std::exception& e) {
    report(e.what(), {});
  } catch (...) {
    report("unknown C++ exception", {});
  }
}

TkState::~TkState() {
  if (posts) {
    posts->close();  // no post signals the wake-up after this
    posts->wake.unwatch();
  }
  ready.clear();
  for (Tk_Font font : held_fonts) Tk_FreeFont(font);
  if (interp) {
    // Destroying the windows first runs their owners' command clean-up while every window still exists.
    if (Tk_MainWindow(interp)) {
      Obj words[] = {Obj("destroy"), Obj(".")};
      Tcl_Obj* objv[] = {words[0].get(), words[1].get()};
      Tcl_EvalObjv(interp, 2, objv, TCL_EVAL_GLOBAL);
    }
    Tcl_DeleteInterp(interp);
  }
  // Last, as <Destroy> bindings above may still start timers: Tcl's timer handlers belong to the thread
  // and would otherwise fire later into this freed state.
  for (auto& entry : timers) Tcl_DeleteTimerHandler(entry.second->token);
  timers.clear();
}

}  // namespace detail

namespace {

// Both Tcl's `interp bgerror` handler (message, options) and the classic `bgerror` (message).
int background_error_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* state = static_cast<detail::TkState*>(data);
  std::string message, info;
  try {
    if (objc > 1) message = Obj::borrow(objv[1]).str();
    Tcl_Obj* value = nullptr;
    if (objc > 2) {
      Obj key("-errorinfo");
      if (Tcl_DictObjGet(nullptr, objv[2], key.get(), &value) != TCL_OK) value = nullptr;
    } else {
      value = Tcl_GetVar2Ex(interp, "errorInfo", nullptr, TCL_GLOBAL_ONLY);
    }
    if (value) info = Obj::borrow(value).str();
  } catch (...) {
  }
  state->report(message, info);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

void start_tcl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    Tcl_FindExecutable(nullptr);
    // File names and process arguments are UTF-8 here, whatever the locale says.
    Tcl_SetSystemEncoding(nullptr, "utf-8");
  });
}

#ifdef _WIN32
// The program folder carries the library scripts of Tcl and Tk in lib/tcl8.6 and lib/tk8.6 beside the
// executable, wherever the folder is moved (by itself, Tcl would look in lib/ of its DLL's parent folder).
// Each is set only where its scripts are, so a test program in the build tree keeps Tcl's own search.
void use_library_scripts_beside_executable(Tcl_Interp* interp) {
  const char* executable = Tcl_GetNameOfExecutable();
  if (!executable) return;
  const std::filesystem::path folder = core::path_from_utf8(detail::from_tcl_form(executable)).parent_path();
  struct Library {
    const char* variable;
    const char* folder;
    const char* script;
  };
  for (const Library& library : {Library{"tcl_library", "tcl" TCL_VERSION, "init.tcl"},
                                 Library{"tk_library", "tk" TK_VERSION, "tk.tcl"}}) {
    const std::filesystem::path scripts = folder / "lib" / library.folder;
    std::error_code error;
    if (!std::filesystem::is_regular_file(scripts / library.script, error)) continue;
    const Obj name(library.variable);
    const Obj value(core::path_utf8(std::filesystem::path(scripts.generic_wstring())));  // C:/.../lib/tcl8.6
    Tcl_ObjSetVar2(interp, name.get(), nullptr, value.get(), TCL_GLOBAL_ONLY);
  }
}

// The picture of `size` pixels of the executable's first icon group, as RGBA rows top down, when it holds one
// as a 32-bit bitmap (as the program's icon does below 256 pixels); else nothing.
std::vector<unsigned char> program_icon_pixels(int size) {
  HMODULE program = GetModuleHandleW(nullptr);
  auto resource = [program](const wchar_t* name, const wchar_t* type) -> std::string_view {
    HRSRC found = FindResourceW(program, name, type);
    HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? std::string_view(static_cast<const char*>(bytes), SizeofResource(program, found)) : "";
  };
  auto u16 = [](std::string_view b, std::size_t at) {
    return unsigned(std::uint8_t(b[at])) | unsigned(std::uint8_t(b[at + 1])) << 8;
  };
  auto u32 = [&](std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; };
  // The group: a 6-byte head (its count at 4), then 14 bytes per picture (width, height, ..., bits per
  // pixel at 6, the picture's icon id at 12).
  const std::string_view group = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  for (std::size_t i = 0; group.size() >= 6 && i < u16(group, 4) && group.size() >= 6 + 14 * (i + 1); ++i) {
    const std::size_t entry = 6 + 14 * i;
    if (std::uint8_t(group[entry]) != size || u16(group, entry + 6) != 32) continue;
    const std::string_view dib =
        resource(MAKEINTRESOURCEW(u16(group, entry + 12)), MAKEINTRESOURCEW(3));  // RT_ICON
    // BITMAPINFOHEADER: its size, the width, twice the height (colour and mask), 32 bits, no compression.
    const std::size_t row = std::size_t(size) * 4;
    if (dib.size() < 40 + row * size || u32(dib, 0) != 40 || u32(dib, 4) != unsigned(size) ||
        u32(dib, 8) != unsigned(size) * 2 || u16(dib, 14) != 32 || u32(dib, 16) != 0)
      return {};
    std::vector<unsigned char> pixels(row * size);
    for (int y = 0; y < size; ++y) {  // the bitmap's rows are bottom up, its bytes blue, green, red, alpha
      const char* from = dib.data() + 40 + row * (size - 1 - y);
      for (int x = 0; x < size; ++x) {
        unsigned char* to = &pixels[row * y + std::size_t(x) * 4];
        to[0] = std::uint8_t(from[x * 4 + 2]);
        to[1] = std::uint8_t(from[x * 4 + 1]);
        to[2] = std::uint8_t(from[x * 4]);
        to[3] = std::uint8_t(from[x * 4 + 3]);
      }
    }
    return pixels;
  }
  return {};
}

// A photo image `name` with the RGBA pixels of a square picture `size` wide.
void make_photo(Tk& tk, Tcl_Interp* interp, const std::string& name, std::vector<unsigned char>& pixels,
                int size) {
  tk.call({"image", "create", "photo", name});
  Tk_PhotoHandle photo = Tk_FindPhoto(interp, name.c_str());
  Tk_PhotoImageBlock block{pixels.data(), size, size, size * 4, 4, {0, 1, 2, 3}};
  if (!photo || Tk_PhotoPutBlock(interp, photo, &block, 0, 0, size, size, TK_PHOTO_COMPOSITE_SET) != TCL_OK)
    throw detail::error_from(interp, TCL_ERROR);
}
#endif

}  // namespace

Tk::Tk() : state_(std::make_unique<State>()) {
  start_tcl_once();
  State& s = *state_;
  s.gui_thread = Tcl_GetCurrentThread();
  s.interp = Tcl_CreateInterp();
#ifdef _WIN32
  use_library_scripts_beside_executable(s.interp);
#endif
  if (Tcl_Init(s.interp) != TCL_OK) throw detail::error_from(s.interp, TCL_ERROR);
  if (Tk_Init(s.interp) != TCL_OK) throw detail::error_from(s.interp, TCL_ERROR);

  // Through `send`, any program on the same X display could run commands in this one. Removing the
  // command also takes the interpreter's name off the display's list of applications.
  // (Tk on Windows has no `send`.)
  Tcl_CmdInfo send_info;
  if (!send_command_kept() && Tcl_GetCommandInfo(s.interp, "send", &send_info)) call({"rename", "send", ""});

  Tcl_CreateObjCommand(s.interp, "kr_background_error", background_error_command, &s, nullptr);
  Tcl_CreateObjCommand(s.interp, "bgerror", background_error_command, &s, nullptr);
  call({"interp", "bgerror", "", "kr_background_error"});
  call({"ttk::style", "theme", "use", "clam"});
#ifdef _WIN32
  // The program gives its sizes in pixels at 96 DPI and is not DPI-aware (its manifest): Windows scales its
  // windows as a whole. Tk's point sizes (the fonts) are pinned to the same 96 DPI, so text and geometry
  // agree also where an unaware program is told the display's own resolution (wine does).
  call({"tk", "scaling", 96.0 / 72.0});
  // Every window shows the program's icon (the executable's first icon group, the one the shell shows for the
  // file) in place of Tk's: Tk takes the small one (16 pixels) and the large one (32) from photos. A test
  // program, which has no icon, keeps Tk's.
  std::vector<unsigned char> large = program_icon_pixels(32), small = program_icon_pixels(16);
  if (!large.empty() && !small.empty()) {
    try {
      make_photo(*this, s.interp, "kr_program_icon_32", large, 32);
      make_photo(*this, s.interp, "kr_program_icon_16", small, 16);
      call({"wm", "iconphoto", ".", "-default", "kr_program_icon_32", "kr_program_icon_16"});
    } catch (const TclError&) {
      // Tk's icon then
    }
  }
#endif

  s.posts = std::make_shared<detail::PostQueue>();
  s.posts->wake.watch(detail::run_posts, &s);
}

Tk::~Tk() = default;

bool send_command_kept() noexcept {
#ifdef KR_KEEP_TK_SEND
  return true;
#else
  return false;
#endif
}

void detail::TkState::check_thread(const char* what) const {
  if (Tcl_GetCurrentThread() != gui_thread)
    throw std::logic_error(std::string(what) + " called off the GUI thread: post() to it instead");
}

Obj Tk::call(Args words) {
  state_->check_thread("Tk::call");
  if (words.empty()) throw TclError("empty command");
  constexpr std::size_t INLINE_WORDS = 16;
  Tcl_Obj* inline_objv[INLINE_WORDS];
  std::vector<Tcl_Obj*> heap_objv;
  Tcl_Obj** objv = inline_objv;
  if (words.size() > INLINE_WORDS) {
    heap_objv.resize(words.size());
    objv = heap_objv.data();
  }
  std::vector<Obj> blanks;  // stands in for moved-from words
  for (std::size_t i = 0; i < words.size(); ++i) {
    objv[i] = words[i].get();
    if (!objv[i]) objv[i] = blanks.emplace_back().get();
  }
  Tcl_Interp* in = state_->interp;
  const int code = Tcl_EvalObjv(in, static_cast<int>(words.size()), objv, TCL_EVAL_GLOBAL);
  if (code != TCL_OK) throw detail::error_from(in, code);
  Obj result = Obj::borrow(Tcl_GetObjResult(in));
  Tcl_ResetResult(in);
  return result;
}

void Tk::set_var(const std::string& name, const Obj& value) {
  state_->check_thread("Tk::set_var");
  Obj n(name);
  const Obj v = value.get() ? value : Obj();
  if (!Tcl_ObjSetVar2(state_->interp, n.get(), nullptr, v.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
    throw detail::error_from(state_->interp, TCL_ERROR);
}

Obj Tk::get_var(const std::string& name) {
  state_->check_thread("Tk::get_var");
  Obj n(name);
  Tcl_Obj* v = Tcl_ObjGetVar2(state_->interp, n.get(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (!v) throw detail::error_from(state_->interp, TCL_ERROR);
  return Obj::borrow(v);
}

void Tk::hold_font(const std::string& font) {
  state_->check_thread("Tk::hold_font");
  Obj name(font);
  Tk_Window main = Tk_MainWindow(state_->interp);
  Tk_Font held = main ? Tk_AllocFontFromObj(state_->interp, main, name.get()) : nullptr;
  if (!held) throw detail::error_from(state_->interp, TCL_ERROR);
  state_->held_fonts.push_back(held);
}

void Tk::set_background_error_handler(BackgroundErrorHandler handler) {
  state_->background_error = std::move(handler);
}

void Tk::report_background_error(const std::string& message, const std::string& error_info) {
  state_->report(message, error_info);
}

bool Tk::do_one_event(bool wait) {
  return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0;
}

void Tk::main_loop() {
  // Until this interpreter's "." is gone (Tk_GetNumMainWindows() would also wait for other interpreters).
  while (Tk_GetNumMainWindows() > 0 && Tk_MainWindow(state_->interp)) Tcl_DoOneEvent(TCL_ALL_EVENTS);
  Tcl_ResetResult(state_->interp);
}

namespace {
void wake_up(ClientData) {}
}  // namespace

bool Tk::pump_until(const std::function<bool()>& done, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) continue;
    // Nothing pending: sleep in the event loop until an event comes or a short timer ends the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    Tcl_TimerToken token =
        Tcl_CreateTimerHandler(static_cast<int>(std::min<long long>(left, 2)), wake_up, nullptr);
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
    Tcl_DeleteTimerHandler(token);
  }
}

}  // namespace kr::tk
