// The update check on the main window against the fake update host: status texts, dialogs and the offer.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "domain/version.hpp"
#include "support/fake/fake_service.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

using core::Json;

Json manifest(const std::string& version, const std::string& notes = "") {
  Json m = Json::object();
  m["version"] = version;
  m["url"] = "https://127.0.0.1/updates/windows/KovraAuctionRadar_Setup_v" + version + ".exe";
  m["sha256"] = std::string(64, 'c');
  m["size"] = 1024;
  m["notes"] = notes;
  return m;
}

class UpdateCheck : public WindowTest {
 protected:
  void answer(FakeResponse response) {
    service_.add_route("GET", "/updates/windows/latest",
                       [response](const RecordedRequest&) { return response; });
  }
  KovraAuctionRadar& open() { return open_window(service_.base_url(), service_.ca_pem()); }
  std::string update_label() { return cget(std::string(ui::paths::ui_update_state), "-text"); }
  bool check_done() { return !window_->update_check.running; }
  FakeService service_;
};

TEST_F(UpdateCheck, TheSilentStartUpCheckOnlySaysTheVersionIsCurrent) {
  answer(FakeResponse::json(manifest(domain::APP_VERSION)));
  open();
  ASSERT_TRUE(pump_until([&] { return update_label() == "Версия актуальна"; }, 8000));
  for (const auto& d : other_dialogs()) ADD_FAILURE() << "dialog " << d.title << ": " << d.message;
  std::size_t manifest_requests = 0;
  for (const auto& r : service_.requests()) manifest_requests += r.path == "/updates/windows/latest";
  EXPECT_EQ(manifest_requests, 1u);
}

TEST_F(UpdateCheck, AnOlderVersionIsNeverOfferedAndAManualCheckSaysSo) {
  answer(FakeResponse::json(manifest("0.22.9")));
  KovraAuctionRadar& w = open();
  w.check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return check_done(); }));
  EXPECT_EQ(update_label(), "Версия актуальна");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::info);
  EXPECT_EQ(shown[0].title, "Обновления");
  EXPECT_EQ(shown[0].message, "Установлена последняя версия.");
}

TEST_F(UpdateCheck, ANewerVersionIsOfferedEvenWhenSilent) {
  answer(FakeResponse::json(manifest("0.24.0", "Быстрее сканирует.")));
  open();
  ASSERT_TRUE(pump_until([&] { return !other_dialogs().empty(); }, 8000));
  EXPECT_EQ(update_label(), "Доступна версия 0.24.0");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::yes_no);
  EXPECT_EQ(shown[0].title, "Обновление программы");
  EXPECT_EQ(shown[0].message, "Доступна новая версия Kovra Auction Radar: 0.24.0\nСейчас установлена: " +
                                  std::string(domain::APP_VERSION) +
                                  "\n\nБыстрее "
                                  "сканирует.\n\n"
                                  "Скачать и установить сейчас?");
  // "No": the status stays and the next check asks again.
  window_->check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return other_dialogs().size() == 2; }));
  EXPECT_EQ(update_label(), "Доступна версия 0.24.0");
}

TEST_F(UpdateCheck, AnHttpErrorShowsItsCodeInTheManualChecksDialog) {
  answer({500, {}, "<html>down</html>", "text/html"});
  KovraAuctionRadar& w = open();
  w.check_for_updates_async();
  ASSERT_TRUE(pump_until([&] { return check_done(); }));
  EXPECT_EQ(update_label(), "Обновления: недоступны");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, "Не удалось проверить обновления:\nHTTP 500");
}

}  // namespace
}  // namespace kr::test
