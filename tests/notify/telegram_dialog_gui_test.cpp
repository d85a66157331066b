// The Telegram settings dialog on real Tk against the fake relay: opening states, link creation with the
// browser opener handed the bot link, polling until linked (and its stops), the test message, unlinking
// with its question, a radar deal reaching the relay as one message, and pictures of the states in
// build/artifacts/telegram_*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/window_fixture.hpp"
#include "notify/telegram_dialog.hpp"
#include "support/artifacts_dir.hpp"
#include "support/fake/fake_relay.hpp"
#include "support/fake/fake_service.hpp"
#include "support/stand_in_browser.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

namespace tp = notify::telegram_paths;
using core::Json;
using Kind = core::RecordingDialogs::Kind;

// A main window against the fake relay, with a stand-in xdg-open on PATH that records its arguments.
class TelegramDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    browser_.emplace(root_);
  }
  void TearDown() override {
    browser_.reset();
    WindowTest::TearDown();
  }

  // The poll delay is set before the window that polls with it is opened. The short default of 30
  // ms lets a whole linking run finish quickly.
  KovraAuctionRadar& open(int poll_delay_ms = 30) {
    telegram_poll_delay_ms_ = poll_delay_ms;
    KovraAuctionRadar& w = open_window(service_.base_url(), service_.ca_pem());
    // The start-up check (after 700 ms) is done before a test counts checks of its own.
    EXPECT_TRUE(pump_until([&] { return count("/telegram/status") >= 1; }));
    // The count rises as soon as the service records the request; this pause lets the window take
    // in the answer as well.
    pump_for(100);
    return w;
  }
  // Opens a dialog and waits for its opening answer.
  std::string open_dialog(KovraAuctionRadar& w) {
    w.open_telegram_settings();
    // The newest dialog is the last in the list, so this also works when an older one is still
    // open.
    const std::string top = w.telegram_dialogs.back()->path();
    // Waits for the "checking" text to go away rather than for a certain result, so a failed
    // opening check ends the wait too.
    EXPECT_TRUE(pump_until([&] { return text(top, tp::status) != "Проверяю подключение..."; }));
    return top;
  }
  std::string text(const std::string& top, std::string_view part) {
    return cget(top + std::string(part), "-text");
  }
  std::string colour(const std::string& top, std::string_view part) {
    return cget(top + std::string(part), "-fg");
  }
  std::string state(const std::string& top, std::string_view part) {
    return cget(top + std::string(part), "-state");
  }
  // Tk's invoke does nothing on a disabled button, just as a real click would.
  void click(const std::string& top, std::string_view part) { gui.call({top + std::string(part), "invoke"}); }
  std::size_t count(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : service_.requests()) n += r.path == path;
    return n;
  }
  std::optional<std::string> opened() {
    if (!std::filesystem::exists(browser_->record())) return std::nullopt;
    return read_file(browser_->record());
  }
  void picture(const std::string& top, const std::string& name) {
    // Gives each picture the same size and place, 570 by 390 pixels at 40,40, whatever the length
    // of the texts.
    gui.call({"wm", "geometry", top, "570x390+40+40"});
    save_screenshot(top, artifacts_dir() / ("telegram_" + name + ".png"));
  }

  FakeService service_;
  // Optional because it needs root_, so it is built in SetUp and not together with the fixture.
  std::optional<StandInBrowser> browser_;
};

// The secret's file found damaged at the start: kept as a copy, and the status strip and the dialog ask
// for a new link until one is made with the new secret.
TEST_F(TelegramDialogTest, ADamagedSecretAsksForANewLinkUntilOneIsMade) {
  FakeRelay relay(service_, {.bind_after_polls = 1});
  const std::string damaged = "{\"installation_secret\": \"3f9c";
  // The file has to be there before open(), because the secret is loaded when the window starts.
  write_data("telegram_identity.json", damaged);
  KovraAuctionRadar& w = open();
  const std::string strip(ui::paths::ui_telegram_state);
  // open() has already waited for the start-up check, so the request to link again must survive an
  // answer of "not linked".
  EXPECT_EQ(cget(strip, "-text"), "● Telegram: привяжите заново");
  EXPECT_EQ(cget(strip, "-fg"), "#e6c75c");
  EXPECT_EQ(read_data("telegram_identity.json.damaged"), damaged);
  const std::string top = open_dialog(w);
  // The dialog shows the ordinary unlinked status; the reason for the loss stands in the hint
  // below it.
  EXPECT_EQ(text(top, tp::status), "● Telegram не подключён");
  EXPECT_EQ(
      text(top, tp::hint),
      "Файл привязки telegram_identity.json был повреждён, его копия сохранена как telegram_identity.json.damaged. Привязка потеряна: нажмите «ПРИВЯЗАТЬ TELEGRAM», чтобы привязать заново.");
  picture(top, "link_lost");

  click(top, tp::link_btn);
  ASSERT_TRUE(pump_until([&] { return text(top, tp::status) == "● Telegram подключён — @trader"; }));
  EXPECT_EQ(cget(strip, "-text"), "● Telegram: подключён (@trader)");
  // A link that was found clears the notice for good, so a later unlinking shows the normal
  // unlinked text again.
  EXPECT_FALSE(w.telegram.lost_link.has_value());
}

TEST_F(TelegramDialogTest, LinkTestDealAndUnlinkAgainstTheRelay) {
  // Several polls pass before the relay reports the link, which leaves time to check the waiting
  // state first.
  FakeRelay relay(service_, {.bind_after_polls = 3});
  KovraAuctionRadar& w = open();
  const std::string top = open_dialog(w);
  EXPECT_EQ(gui.call({"wm", "title", top}).str(), "Kovra Auction Radar — Telegram");
  // Two zeros mean that neither the width nor the height can be changed by the user.
  EXPECT_EQ(gui.call({"wm", "resizable", top}).str(), "0 0");
  EXPECT_EQ(gui.call({"wm", "transient", top}).str(), ".");
  EXPECT_EQ(text(top, tp::title), "✈ TELEGRAM УВЕДОМЛЕНИЯ");
  EXPECT_EQ(text(top, tp::status), "● Telegram не подключён");
  EXPECT_EQ(colour(top, tp::status), "#91a4b5");
  EXPECT_EQ(text(top, tp::hint), "Нажмите «ПРИВЯЗАТЬ TELEGRAM». Программа откроет бота с одноразовым кодом.");
  EXPECT_EQ(text(top, tp::link_btn), "ПРИВЯЗАТЬ TELEGRAM");
  EXPECT_EQ(state(top, tp::link_btn), "normal");
  EXPECT_EQ(state(top, tp::test_btn), "disabled");
  EXPECT_EQ(state(top, tp::unlink_btn), "disabled");
  picture(top, "not_linked");

  click(top, tp::link_btn);
  // The link is created by a request to the relay, so the browser opens only some time after the
  // click, while events are being pumped.
  ASSERT_TRUE(pump_until([&] { return opened().has_value(); }));
  ASSERT_EQ(relay.codes().size(), 1u);
  const std::string code = relay.codes()[0];
  // The record starts with the number of arguments, so the leading 1 shows that the link went over
  // whole, with no option added.
  EXPECT_EQ(*opened(), "1\nhttps://t.me/KovraAuctionRadarBot?start=" + code + "\n") << "one argument";
  EXPECT_EQ(text(top, tp::code), code);
  EXPECT_EQ(text(top, tp::status), "Откройте Telegram и нажмите START");
  EXPECT_EQ(text(top, tp::link_btn), "ОТКРЫТЬ БОТА");
  picture(top, "waiting_for_link");

  ASSERT_TRUE(pump_until([&] { return text(top, tp::status) == "● Telegram подключён — @trader"; }));
  EXPECT_EQ(colour(top, tp::status), "#32d9e6");
  EXPECT_EQ(text(top, tp::code), "");
  EXPECT_EQ(text(top, tp::link_btn), "ПРИВЯЗАН");
  EXPECT_EQ(state(top, tp::link_btn), "disabled");
  EXPECT_EQ(state(top, tp::test_btn), "normal");
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: подключён (@trader)");
  EXPECT_TRUE(w.telegram_is_ready());
  // The list of message boxes grows through the whole test: the link notice is entry 0 and the
  // result of the test message entry 1.
  ASSERT_EQ(other_dialogs().size(), 1u);
  EXPECT_EQ(other_dialogs()[0].kind, Kind::info);
  EXPECT_EQ(other_dialogs()[0].title, "Telegram");
  const std::size_t checks = count("/telegram/status");
  // At 30 ms between checks, 200 ms would leave room for about six more if polling had not
  // stopped.
  pump_for(200);
  EXPECT_EQ(count("/telegram/status"), checks) << "no check after the link was found";
  picture(top, "linked");

  click(top, tp::test_btn);
  // Read straight after the click, before events are pumped: the button is locked until the answer
  // comes, so a second click can't send another message.
  EXPECT_EQ(state(top, tp::test_btn), "disabled");
  ASSERT_TRUE(pump_until([&] { return other_dialogs().size() == 2; }));
  EXPECT_EQ(other_dialogs()[1].message, "Тестовое сообщение отправлено.");
  EXPECT_EQ(relay.tests_sent(), 1);
  EXPECT_EQ(state(top, tp::test_btn), "normal");

  // A radar deal reaches the relay as one message, 1.5 s later.
  w.queue_global_deal_telegram(Json::parse(R"({"id": "gdj6", "name": "Детектор «Эльбрус»", "cheapest": 12000,
      "median": 15000, "deviation": -20.0, "amount": 1, "total_buyout": 12000, "custom_limit": null,
      "percent_signal": true, "limit_signal": false})"));
  // The limit of 8 s leaves ample room for the 1.5 s window. The extra 300 ms after it would show
  // a second message if the deal were sent twice.
  ASSERT_TRUE(pump_until([&] { return !relay.sent_texts().empty(); }, 8000));
  pump_for(300);
  ASSERT_EQ(relay.sent_texts().size(), 1u);
  // The difference is 15 000 - 12 000 = 3 000, and the deviation of -20.0 appears without its sign
  // because the words already say "cheaper".
  EXPECT_EQ(
      relay.sent_texts()[0],
      "🔥 KOVRA AUCTION RADAR\nНовых выгодных лотов: 1\n\n🔥 Детектор «Эльбрус»\nЦена: 12 000 ₽\n"
      "Медиана: 15 000 ₽\nДешевле рынка: 20.0%\nРазница: +3 000 ₽\n");

  // The answer is laid ready before the click, because the question is asked as part of handling
  // it.
  dialogs_.script_yes_no(false);
  click(top, tp::unlink_btn);
  pump_for(200);
  EXPECT_EQ(count("/telegram/unbind"), 0u) << "No sends nothing";
  dialogs_.script_yes_no(true);
  click(top, tp::unlink_btn);
  ASSERT_TRUE(pump_until([&] { return text(top, tp::status) == "● Telegram не подключён"; }));
  EXPECT_EQ(other_dialogs().back().kind, Kind::yes_no);
  // Checked on both sides: the relay has dropped the link for this secret, and the window below
  // shows and reports the same.
  EXPECT_FALSE(relay.is_bound(w.telegram.installation_secret.hex()));
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: не подключён");
  EXPECT_FALSE(w.telegram_is_ready());
  EXPECT_EQ(state(top, tp::link_btn), "normal");
  EXPECT_EQ(text(top, tp::link_btn), "ПРИВЯЗАТЬ TELEGRAM");

  // The secret went with every request, and nowhere else.
  for (const auto& r : service_.requests()) {
    // The fake service also receives requests that aren't for the relay; the prefix test leaves
    // them out.
    if (r.path.rfind("/telegram/", 0) != 0) continue;
    EXPECT_EQ(r.header("Authorization"), "Bearer " + w.telegram.installation_secret.hex()) << r.path;
    EXPECT_EQ(r.body.find(w.telegram.installation_secret.hex()), std::string::npos) << r.path;
  }
}

TEST_F(TelegramDialogTest, PollingStopsWhenTheDialogCloses) {
  FakeRelay relay(service_);  // never links by itself
  KovraAuctionRadar& w = open(50);
  const std::string top = open_dialog(w);
  click(top, tp::link_btn);
  // Four checks are the one at start-up, the dialog's opening one and two polls, so polling is
  // surely running before the dialog is closed.
  ASSERT_TRUE(pump_until([&] { return count("/telegram/status") >= 4; }));
  // The dialog closes while a check is under way (held at the service); its answer comes after.
  const int gate = service_.new_gate();
  service_.push_fault("/telegram/status", Fault::held(gate));
  ASSERT_TRUE(pump_until([&] { return service_.held_at(gate) == 1; }));
  // Asked without a command, wm protocol returns the script registered for closing. Running that
  // script takes the same path as the window's close button.
  const std::string close = gui.call({"wm", "protocol", top, "WM_DELETE_WINDOW"}).str();
  gui.call({close});
  EXPECT_FALSE(gui.call({"winfo", "exists", top}).as_bool());
  service_.open_gate(gate);
  ASSERT_TRUE(pump_until([&] { return service_.held_at(gate) == 0; }));
  // Counted after the held check was let go, so that one is included. At 50 ms between polls, the
  // 500 ms that follow would show up to ten more.
  const std::size_t after_close = count("/telegram/status");
  pump_for(500);
  EXPECT_EQ(count("/telegram/status"), after_close);
  // The late answer must not raise a message box for a dialog that is gone.
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(TelegramDialogTest, SixtyOneChecksWithoutALinkThenItGivesUp) {
  FakeRelay relay(service_);
  // A delay of 1 ms makes the full run of checks short enough for a test.
  KovraAuctionRadar& w = open(1);
  const std::string top = open_dialog(w);
  // Leaves out the start-up and opening checks, so the 61 counts only those made after the click.
  const std::size_t before = count("/telegram/status");
  click(top, tp::link_btn);
  ASSERT_TRUE(pump_until([&] { return count("/telegram/status") >= before + 61; }, 20000));
  // Reaching 61 isn't enough; this wait would reveal a 62nd check.
  pump_for(400);
  EXPECT_EQ(count("/telegram/status"), before + 61);
  // Giving up is silent: the waiting text and the button for opening the bot stay, and no message
  // box appears.
  EXPECT_EQ(text(top, tp::status), "Откройте Telegram и нажмите START");
  EXPECT_EQ(text(top, tp::link_btn), "ОТКРЫТЬ БОТА");
  EXPECT_TRUE(other_dialogs().empty());
  picture(top, "given_up");
}

TEST_F(TelegramDialogTest, ABotLinkThatIsNotPlainHttpsOpensNothing) {
  FakeRelay relay(service_);
  // Each value breaks a different condition: another scheme, a space inside, http without
  // encryption, a text that a command would read as an option, and a number instead of text.
  const Json bad[] = {"javascript:alert(1)", "https://t.me/a b", "http://t.me/bot", "--version", 42};
  for (const Json& link : bad) {
    relay.set_bot_url(link);
    KovraAuctionRadar& w = open();
    const std::string top = open_dialog(w);
    click(top, tp::link_btn);
    ASSERT_TRUE(pump_until([&] { return text(top, tp::link_btn) == "ОТКРЫТЬ БОТА"; })) << link;
    // The relay lives through the whole loop and collects one code after another, so the last one
    // belongs to this round.
    EXPECT_EQ(text(top, tp::code), relay.codes().back()) << "the code is still shown";
    // The button now offers to open the bot, and this second way to the browser must refuse the
    // link as well.
    click(top, tp::link_btn);
    pump_for(300);
    EXPECT_FALSE(opened().has_value()) << link;
    close_window();
    // The next round opens a new window in the same Tk interpreter, so the widgets of this one
    // have to go first.
    destroy_root_children();
  }
}

TEST_F(TelegramDialogTest, ServerTextsShowLiterally) {
  // The name is full of Tcl syntax: a command in brackets, a variable and an unmatched brace. If
  // the text were evaluated as a script, the command would destroy the main window, which the
  // check on "." below would show.
  FakeRelay relay(service_, {.bind_after_polls = 1, .username = "[destroy .] $x {"});
  // The relay then gives no bot link at all. Linking must still finish, since it depends on
  // polling and not on the browser.
  relay.set_bot_url(std::nullopt);
  KovraAuctionRadar& w = open();
  const std::string top = open_dialog(w);
  click(top, tp::link_btn);
  ASSERT_TRUE(
      pump_until([&] { return text(top, tp::status) == "● Telegram подключён — @[destroy .] $x {"; }));
  EXPECT_TRUE(gui.call({"winfo", "exists", "."}).as_bool());
  EXPECT_FALSE(opened().has_value()) << "no bot_url: no browser";
}

TEST_F(TelegramDialogTest, FailuresShowTheirTexts) {
  FakeRelay relay(service_);
  KovraAuctionRadar& w = open();
  // Queued after open(), so the start-up check is already past and the dialog's opening check
  // meets this failure.
  service_.push_fault("/telegram/status", Fault::status(503, Json("Сервис отдыхает")));
  const std::string top = open_dialog(w);
  EXPECT_EQ(text(top, tp::status), "Ошибка проверки Telegram");
  EXPECT_EQ(colour(top, tp::status), "#ff7b83");
  EXPECT_EQ(text(top, tp::hint), "Сервис отдыхает");
  // A failed check doesn't lock the dialog: the user can still start linking.
  EXPECT_EQ(state(top, tp::link_btn), "normal");
  picture(top, "check_failed");

  // An HTML page carries no detail text, so the hint shows only the status number.
  service_.push_fault("/telegram/link/create", Fault::html(502));
  click(top, tp::link_btn);
  ASSERT_TRUE(pump_until([&] { return text(top, tp::status) == "Не удалось создать ссылку"; }));
  EXPECT_EQ(text(top, tp::hint), "HTTP 502");
  // No link was created, so the button keeps offering to make one instead of offering to open the
  // bot.
  EXPECT_EQ(text(top, tp::link_btn), "ПРИВЯЗАТЬ TELEGRAM");
  EXPECT_EQ(state(top, tp::link_btn), "normal");

  // Links the secret directly at the relay, without the dialog's own flow, so the second dialog
  // finds the link in its opening check.
  relay.bind(w.telegram.installation_secret.hex());
  w.open_telegram_settings();  // a second dialog beside the first
  const std::string second = w.telegram_dialogs.back()->path();
  EXPECT_NE(second, top);
  ASSERT_TRUE(pump_until([&] { return text(second, tp::status) == "● Telegram подключён — @trader"; }));
  service_.push_fault("/telegram/test", Fault::status(500, Json("Бот занят")));
  click(second, tp::test_btn);
  ASSERT_TRUE(pump_until([&] { return !other_dialogs().empty(); }));
  EXPECT_EQ(other_dialogs()[0].kind, Kind::error);
  EXPECT_EQ(other_dialogs()[0].message, "Ошибка отправки:\n\nБот занят");
  service_.push_fault("/telegram/unbind", Fault::status(500));
  dialogs_.script_yes_no(true);
  click(second, tp::unlink_btn);
  // The three boxes are the failed test message, the question before unlinking and the failed
  // unlinking, which is therefore entry 2.
  ASSERT_TRUE(pump_until([&] { return other_dialogs().size() == 3; }));
  EXPECT_EQ(other_dialogs()[2].message, "Не удалось отвязать Telegram:\n\nHTTP 500");
  // The dialog changes its state only after the relay has confirmed, so a failed request leaves
  // the link on both sides.
  EXPECT_EQ(text(second, tp::status), "● Telegram подключён — @trader") << "still linked";
  EXPECT_TRUE(relay.is_bound(w.telegram.installation_secret.hex()));
}

}  // namespace
}  // namespace kr::test
