// The Telegram settings dialog's widgets and service calls; what it shows comes from TelegramDialogModel.
#include "notify/telegram_dialog.hpp"

#include "core/failure.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::notify {

namespace palette = ui::palette;
namespace paths = telegram_paths;
using ui::font;
using ui::pair;
using ui::Weight;

namespace {

constexpr const char* GEOMETRY = "570x390";
// In pixels: leaves 30 on each side of the 570 wide window.
constexpr int HINT_WRAP = 510;

// The outcome of one service call, carried from its worker to the GUI thread.
struct Outcome {
  // No value means the call failed and `error` holds the reason. A value may be any JSON, so users
  // still check that it is an object.
  std::optional<core::Json> answer;
  std::string error;
};

// Runs on a worker thread, so it touches no widget and works on the given connection alone.
// Failures become text here, because the boxes that show them belong to the GUI thread.
Outcome call_service(const RelayConnection& relay, const char* path) {
  Outcome outcome;
  try {
    outcome.answer = telegram_api(relay, path);
  } catch (const std::exception& e) {
    outcome.error = core::message_of(e);
  }
  return outcome;
}

// A failed query and an answer that is no JSON object both give no value, so callers handle them
// as one case.
std::optional<TelegramStatus> status_of(const std::optional<core::Json>& result) {
  if (!result) return std::nullopt;
  try {
    return read_telegram_status(*result);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::shared_ptr<TelegramDialog> TelegramDialog::open(tk::Tk& gui, std::string top,
                                                     TelegramDialogServices services) {
  // Built in two steps: build() calls weak_from_this(), which stays empty until a shared_ptr owns
  // the object. Called from the constructor, it would make the opening query's answer get dropped.
  // The private constructor also rules out make_shared.
  std::shared_ptr<TelegramDialog> dialog(new TelegramDialog(gui, std::move(top), std::move(services)));
  dialog->build();
  return dialog;
}

// The initializers rely on the declaration order of the members: boxes_ reads services_ (the
// parameter is already moved from) and needs a non-null `dialogs`, and make_toplevel() uses gui_
// and top_ while scope_ is being set up.
TelegramDialog::TelegramDialog(tk::Tk& gui, std::string top, TelegramDialogServices services)
    : gui_(gui),
      top_(std::move(top)),
      services_(std::move(services)),
      boxes_(services_.dialogs->owned_by(top_)),
      scope_(gui_, "telegram", make_toplevel()) {
  model_.set_lost_link(services_.lost_link);
}

TelegramDialog::~TelegramDialog() {
  // The scope closes before the window goes, so the dialog's callbacks are cut off first. After
  // close_window() both steps come round again, and the exists check then skips the second
  // destroy.
  scope_.close();
  if (gui_.call({"winfo", "exists", top_}).as_bool()) gui_.call({"destroy", top_});
}

// Hands back the path so that the window can be created inside scope_'s initializer.
std::string TelegramDialog::make_toplevel() {
  gui_.call({"toplevel", top_, "-background", palette::WINDOW});
  return top_;
}

void TelegramDialog::build() {
  gui_.call({"wm", "title", top_, TELEGRAM_DIALOG_TITLE});
  gui_.call({"wm", "geometry", top_, GEOMETRY});
  gui_.call({"wm", "resizable", top_, 0, 0});
  gui_.call({"wm", "transient", top_, "."});
  gui_.call({"raise", top_});

  struct Label {
    std::string_view part;
    const char* text;
    tk::Obj font;
    const char* colour;
    int above, below;
  };
  // Packed in this order from top to bottom. The rows with empty text are filled by paint(); the
  // last two numbers are the space above and below.
  const Label labels[] = {
      {paths::title, "✈ TELEGRAM УВЕДОМЛЕНИЯ", font(16, Weight::bold), "white", 22, 7},
      {paths::status, "", font(10, Weight::bold), palette::YELLOW, 0, 8},
      {paths::info, TELEGRAM_INFO_TEXT, font(9), palette::TEXT_HINT, 0, 14},
      {paths::code, "", tk::Obj::list({"Consolas", 19, "bold"}), palette::CYAN, 2, 8},
      {paths::hint, "", font(9), palette::TEXT_HINT, 0, 12},
  };
  for (const Label& l : labels) {
    gui_.call({"label", widget(l.part), "-text", l.text, "-font", l.font, "-fg", l.colour, "-bg",
               palette::WINDOW, "-justify", "center"});
    gui_.call({"pack", widget(l.part), "-pady", pair(l.above, l.below)});
  }
  // Without a wrap length Tk breaks a label only at newlines, and a long hint would run past the
  // fixed window width.
  gui_.call({widget(paths::hint), "configure", "-wraplength", HINT_WRAP});

  // The frame comes before the buttons because their paths lie below it and Tk needs the parent
  // first. With 40 pixels of padding on each side the buttons are 490 wide.
  gui_.call({"frame", widget(paths::buttons), "-bg", palette::WINDOW});
  gui_.call({"pack", widget(paths::buttons), "-fill", "x", "-padx", 40, "-pady", 4});
  struct Button {
    std::string_view part;
    const char* purpose;
    std::function<void()> run;
    const char* bg;
    const char* fg;
    int inner_pady;
  };
  const Button buttons[] = {
      {paths::link_btn, "link", [this] { on_link_button(); }, palette::BUTTON_LINK, "white", 8},
      {paths::test_btn, "test", [this] { do_test(); }, palette::BUTTON_TELEGRAM, "white", 7},
      {paths::unlink_btn, "unlink", [this] { do_unlink(); }, palette::BUTTON_DANGER, palette::TEXT_DANGER, 7},
  };
  for (const Button& b : buttons) {
    // The active colours repeat the normal ones, so a button keeps its look under the pointer.
    ui::make_button(gui_, widget(b.part), scope_.action(b.purpose, b.run),
                    {"-font", font(9, Weight::bold), "-bg", b.bg, "-fg", b.fg, "-activebackground", b.bg,
                     "-activeforeground", b.fg, "-pady", b.inner_pady});
    gui_.call({"pack", widget(b.part), "-fill", "x", "-pady", 4});
  }
  ui::blend_focus_rings(gui_, top_);
  // Replaces Tk's default of just destroying the window, so the title bar's close button also
  // stops the polling.
  gui_.call({"wm", "protocol", top_, "WM_DELETE_WINDOW", scope_.action("close", [this] { close_window(); })});
  // Shows the model's starting state, including a lost link set by the constructor, while the
  // first query is under way.
  paint();

  // The opening query: its answer is recorded by the main window even when this dialog has gone.
  services_.refresh_status([self = weak_from_this(), token = scope_.token()](
                               std::optional<core::Json> result, std::optional<std::string> error) {
    // Both tests are needed: the weak pointer fails when the dialog is freed, the token when it is
    // closed but still owned somewhere. The locked pointer keeps it alive during the call.
    if (auto dialog = self.lock(); dialog && token.open())
      dialog->refresh_done(std::move(result), std::move(error));
  });
}

// The model decides and this only copies its display to the widgets, so each event changes model_
// first and then paints. After closing, the widgets may be gone and configuring them would be a Tk
// error, hence the early return.
void TelegramDialog::paint() {
  if (!scope_.open()) return;
  const DialogDisplay& d = model_.display();
  gui_.call({widget(paths::status), "configure", "-text", d.status, "-fg", d.status_colour});
  gui_.call({widget(paths::code), "configure", "-text", d.code});
  gui_.call({widget(paths::hint), "configure", "-text", d.hint});
  gui_.call({widget(paths::link_btn), "configure", "-text", d.link_text, "-state",
             d.link_enabled ? "normal" : "disabled"});
  gui_.call({widget(paths::test_btn), "configure", "-text", "ОТПРАВИТЬ ТЕСТ", "-state",
             d.test_enabled ? "normal" : "disabled"});
  gui_.call({widget(paths::unlink_btn), "configure", "-text", "ОТВЯЗАТЬ TELEGRAM", "-state",
             d.unlink_enabled ? "normal" : "disabled"});
}

// A malformed answer can arrive without an error text; the model then gets "".
void TelegramDialog::refresh_done(std::optional<core::Json> result, std::optional<std::string> error) {
  if (const auto status = status_of(result))
    model_.show_status(*status);
  else
    model_.opening_failed(error.value_or(""));
  paint();
}

// One button with two roles, chosen by the model: ask for a new link, or open the one it already
// holds. With no link to open, the click does nothing.
void TelegramDialog::on_link_button() {
  if (model_.display().link_action == LinkAction::create_link) {
    create_link();
  } else if (const auto link = model_.link_to_open()) {
    services_.open_link(*link);
  }
}

void TelegramDialog::create_link() {
  model_.link_requested();
  paint();
  // services_.relay() is called here, on the GUI thread, and the worker gets its own copy of the
  // connection.
  requests_.start([relay = services_.relay()](
                      const tk::StopToken&) { return call_service(relay, TELEGRAM_LINK_CREATE_PATH); },
                  [this](Outcome outcome) {
                    // Runs only while the dialog is open: a closed one opens no browser and starts no
                    // polling.
                    if (!outcome.answer) {
                      model_.link_failed(outcome.error);
                      paint();
                      return;
                    }
                    const std::optional<std::string> open_now = model_.link_created(*outcome.answer);
                    paint();
                    // An answer that is no object has been given to the model and painted, but
                    // starts neither browser nor polling.
                    if (!outcome.answer->is_object()) return;
                    if (open_now) services_.open_link(*open_now);
                    // The first query goes out at once; the delay applies only between later ones.
                    poll_status(TELEGRAM_POLL_REMAINING);
                  });
}

// `remaining` travels through the callbacks instead of a member, so each chain of queries counts
// down on its own.
void TelegramDialog::poll_status(int remaining) {
  if (closed_ || !scope_.open()) return;
  services_.refresh_status([self = weak_from_this(), token = scope_.token(), remaining](
                               std::optional<core::Json> result, std::optional<std::string> error) {
    if (auto dialog = self.lock(); dialog && token.open())
      dialog->poll_done(remaining, std::move(result), std::move(error));
  });
}

// The error text is ignored: a failed query reaches the model as no status, and the model decides
// from `remaining` whether to go on.
void TelegramDialog::poll_done(int remaining, std::optional<core::Json> result, std::optional<std::string>) {
  if (closed_ || !scope_.open()) return;
  switch (model_.poll_answered(status_of(result), remaining)) {
    case TelegramDialogModel::PollNext::linked: {
      // Painted before the box opens, so the dialog behind it already shows the link.
      paint();
      const auto keep = shared_from_this();  // alive through the box's nested event loop
      boxes_->show_info(TELEGRAM_BOX_TITLE, TELEGRAM_LINKED_BOX);
      break;
    }
    case TelegramDialogModel::PollNext::again:
      // With 3 remaining, the next query runs with 2. The id is kept so that close_window() can
      // cancel the wait.
      poll_after_ = scope_.after(services_.poll_delay_ms, [this, remaining] { poll_status(remaining - 1); });
      break;
    case TelegramDialogModel::PollNext::stop:
      break;
  }
}

void TelegramDialog::do_test() {
  model_.test_started();
  paint();
  requests_.start(
      [relay = services_.relay()](const tk::StopToken&) { return call_service(relay, TELEGRAM_TEST_PATH); },
      [this](Outcome outcome) {
        // The box runs a nested event loop in which the dialog can be closed and its owner can let
        // go of it; the lines after the box still use members.
        const auto keep = shared_from_this();
        if (outcome.answer)
          boxes_->show_info(TELEGRAM_BOX_TITLE, TELEGRAM_TEST_SENT);
        else
          boxes_->show_error(TELEGRAM_BOX_TITLE, "Ошибка отправки:\n\n" + outcome.error);
        // Reached only once the box is dismissed, so the model stays in its test state until then.
        // If the dialog was closed meanwhile, paint() does nothing.
        model_.test_finished();
        paint();
      });
}

void TelegramDialog::do_unlink() {
  // Holds the dialog through the question's nested event loop, since scope_ is read right after
  // it.
  const auto keep = shared_from_this();
  if (!boxes_->ask_yes_no(TELEGRAM_BOX_TITLE, TELEGRAM_UNLINK_QUESTION)) return;
  if (!scope_.open()) return;  // closed while the question was open
  // The outcome goes through the main window: a successful unlink is recorded there even when this
  // dialog has been closed meanwhile.
  tk::start_worker([relay = services_.relay(), post = services_.main_post, set_state = services_.set_state,
                    self = weak_from_this(), token = scope_.token()] {
    // On the worker: only captured copies are used here, never `this`. The result goes back
    // through `post`.
    Outcome outcome = call_service(relay, TELEGRAM_UNBIND_PATH);
    post([outcome = std::move(outcome), set_state, self, token] {
      // Comes before the check for the dialog, so the main window forgets the link even if nobody
      // is left to paint it. A failed unlink leaves its state alone.
      if (outcome.answer) set_state(false, "", "");
      auto dialog = self.lock();
      if (!dialog || !token.open()) return;
      if (outcome.answer) {
        // A default status is unbound with empty texts, which is the unlinked state.
        dialog->model_.show_status(TelegramStatus{});
        dialog->paint();
      } else {
        dialog->boxes_->show_error(TELEGRAM_BOX_TITLE, "Не удалось отвязать Telegram:\n\n" + outcome.error);
      }
    });
  });
}

void TelegramDialog::close_window() {
  // The flag and the cancelled timer end the polling before the window is destroyed; a query
  // already sent is dropped by its token when it answers.
  closed_ = true;
  if (poll_after_) scope_.cancel(*poll_after_);
  scope_.close();
  if (gui_.call({"winfo", "exists", top_}).as_bool()) gui_.call({"destroy", top_});
}

}  // namespace kr::notify
