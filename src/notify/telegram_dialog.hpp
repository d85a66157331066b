// The Telegram settings dialog: a toplevel of its own in which the user links a Telegram account through
// the relay (one-time code, bot link, status polling), sends a test message and removes the link. What it
// shows comes from TelegramDialogModel; this class builds the widgets, runs the service calls off the GUI
// thread and paints the model's display after each event. Every text from the server reaches Tk as one
// word of data. Each opening makes a new dialog; two dialogs work side by side.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.hpp"
#include "core/json.hpp"
#include "notify/telegram_client.hpp"
#include "notify/telegram_dialog_model.hpp"
#include "tk/background.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::notify {

// Widget paths below the dialog's toplevel (".telegram3" + telegram_paths::status).
namespace telegram_paths {
inline constexpr std::string_view prefix = ".telegram";  // toplevels: .telegram1, .telegram2, ...
inline constexpr std::string_view title = ".title";
inline constexpr std::string_view status = ".status";
inline constexpr std::string_view info = ".info";
inline constexpr std::string_view code = ".code";
inline constexpr std::string_view hint = ".hint";
inline constexpr std::string_view buttons = ".buttons";
inline constexpr std::string_view link_btn = ".buttons.link";
inline constexpr std::string_view test_btn = ".buttons.test";
inline constexpr std::string_view unlink_btn = ".buttons.unlink";
}  // namespace telegram_paths

// What the dialog uses of the main window. The functions are called on the GUI thread while the main
// window (which owns the dialogs) lives; `main_post` carries the outcome that must reach the main window
// even when the dialog has gone (a successful unlink).
struct TelegramDialogServices {
  using StatusCallback = std::function<void(std::optional<core::Json>, std::optional<std::string>)>;
  std::function<void(StatusCallback)> refresh_status;  // refresh_telegram_status_async
  std::function<void(bool, const std::string&, const std::string&)> set_state;  // _set_telegram_state
  std::function<void(const std::string& url)> open_link;  // hands a link to the browser, returns at once
  std::function<RelayConnection()> relay;                 // for the link, test and unlink requests
  tk::ScopePoster main_post;
  core::Dialogs* dialogs = nullptr;  // the main window's; shown over the dialog
  int poll_delay_ms = TELEGRAM_POLL_DELAY_MS;
  std::optional<std::string> lost_link;  // why an earlier link is gone: the hint while not linked
};

class TelegramDialog : public std::enable_shared_from_this<TelegramDialog> {
 public:
  // Builds the dialog as `top` (a new toplevel, child of "." and transient for it) and starts the
  // opening status query.
  static std::shared_ptr<TelegramDialog> open(tk::Tk& gui, std::string top, TelegramDialogServices services);
  // Destroys the toplevel when it still exists.
  ~TelegramDialog();
  TelegramDialog(const TelegramDialog&) = delete;
  TelegramDialog& operator=(const TelegramDialog&) = delete;

  const std::string& path() const noexcept { return top_; }
  // False once the dialog was closed (or its window destroyed).
  bool is_open() const noexcept { return scope_.open(); }
  const TelegramDialogModel& model() const noexcept { return model_; }

  // The buttons' and the window manager's actions.
  void create_link();
  void do_test();
  void do_unlink();
  void close_window();

 private:
  TelegramDialog(tk::Tk& gui, std::string top, TelegramDialogServices services);
  std::string make_toplevel();
  void build();
  void paint();
  void on_link_button();
  void refresh_done(std::optional<core::Json> result, std::optional<std::string> error);
  void poll_status(int remaining);
  void poll_done(int remaining, std::optional<core::Json> result, std::optional<std::string> error);
  std::string widget(std::string_view part) const { return top_ + std::string(part); }

  tk::Tk& gui_;
  std::string top_;
  TelegramDialogServices services_;
  std::unique_ptr<core::Dialogs> boxes_;  // message boxes over this dialog
  TelegramDialogModel model_;
  std::optional<tk::TimerId> poll_after_;
  bool closed_ = false;
  tk::Scope scope_;  // after every member its callbacks use
  tk::Background requests_{scope_};
};

}  // namespace kr::notify
