#include "app/startup.hpp"

#include <gtest/gtest.h>

#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "domain/constants.hpp"
#include "net/pem_fixture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"

namespace kr::app {
namespace {

namespace fs = std::filesystem;
using testing_files::read_file;
using testing_files::TempFolder;
using testing_files::write_file;

// Gives each test the least that a start needs: a program folder with a valid CA bundle, and a
// working folder. There is no install.ini, so the default settings apply until a test writes one.
class Startup : public testing::Test {
 protected:
  void SetUp() override {
    write_file(env_.app_dir / "ca-bundle.pem", testing_pem::self_signed_pem("Startup Test Root"));
    fs::create_directories(*env_.working_dir);
  }
  TempFolder root_;
  // In order: program folder, local application data, home folder, working folder. The values come
  // from root_, which must therefore be declared first. Nothing here creates local/deep, so
  // creating it is left to the start itself.
  StartupEnvironment env_{root_.path() / "program", (root_.path() / "local" / "deep").string(),
                          root_.path() / "home", root_.path() / "work"};
};

TEST_F(Startup, PreparesEverythingForTheWindow) {
  write_file(env_.app_dir / "watchlist.json", "[]");
  write_file(
      env_.app_dir / "install.ini",
      "[install]\nservice_base_url = https://radar.example.net\nsupport_contact_url = https://t.me/k\n");
  const auto r = prepare_start(env_);
  // An assertion that stops the test, because the lines below dereference setup, which is empty
  // after a failed start.
  ASSERT_TRUE(r.setup) << r.failure;
  EXPECT_EQ(r.exit_status(), 0);
  const fs::path data = root_.path() / "local" / "deep" / "KovraRadar";
  EXPECT_TRUE(fs::is_directory(data));  // created with its missing parents
  EXPECT_EQ(r.setup->app_dir, env_.app_dir);
  EXPECT_EQ(r.setup->app_data_dir, data);
  // The item database and its cache are looked for beside the program, while the config and market
  // snapshots belong to the user's data folder.
  EXPECT_EQ(r.setup->database_folder, env_.app_dir / "stalzone-database-main");
  EXPECT_EQ(r.setup->items_cache_file, env_.app_dir / "items_cache.json");
  EXPECT_EQ(r.setup->config_file, data / "config.ini");
  EXPECT_EQ(r.setup->market_snapshots_file, data / "market_snapshots.jsonl");
  EXPECT_EQ(r.setup->service_base_url, "https://radar.example.net");
  EXPECT_EQ(r.setup->support_contact_url, "https://t.me/k");
  // The setup carries the text of the bundle, not its path.
  EXPECT_EQ(r.setup->ca_pem, read_file(env_.app_dir / "ca-bundle.pem"));
  EXPECT_EQ(read_file(data / "watchlist.json"), "[]");  // the legacy copy ran
  EXPECT_EQ(r.paths.updates_dir, data / "updates");
}

TEST_F(Startup, ClearsTheTemporariesOfSavesThatWereKilled) {
  const fs::path data = root_.path() / "local" / "deep" / "KovraRadar";
  // A leftover is named by a dot, the target's name, .tmp- and 16 hex digits. Here watchlist.json
  // gives .watchlist.json.tmp-0123456789abcdef.
  const std::vector<std::string> left = {
      ".watchlist.json.tmp-0123456789abcdef", ".calculator.json.tmp-0123456789abcdef",
      ".tradeability_cache.json.tmp-0123456789abcdef", ".trade_journal.json.tmp-0123456789abcdef"};
  for (const auto& name : left) write_file(data / name, std::string(1000, 'x'));
  // Same pattern, but for a name the program does not save, so matching on the .tmp- suffix alone
  // would delete a stranger's file.
  write_file(data / ".notes.txt.tmp-0123456789abcdef", "not one of ours");
  ASSERT_TRUE(prepare_start(env_).setup);
  for (const auto& name : left) {
    EXPECT_FALSE(fs::exists(data / name)) << name;
  }
  EXPECT_TRUE(fs::exists(data / ".notes.txt.tmp-0123456789abcdef"));
}

TEST_F(Startup, HomeFolderWhenLocalAppDataUnsetOrEmpty) {
  // An empty string has to count as unset; used as a base, it would give a path relative to the
  // current folder. The second round also finds the data folder already made by the first.
  for (const std::optional<std::string>& local :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    env_.local_app_data = local;
    const auto r = prepare_start(env_);
    ASSERT_TRUE(r.setup) << r.failure;
    EXPECT_EQ(r.setup->app_data_dir, root_.path() / "home" / "KovraRadar");
  }
}

TEST_F(Startup, ExistingDataFolderIsFine) {
  fs::create_directories(root_.path() / "local" / "deep" / "KovraRadar");
  write_file(root_.path() / "local" / "deep" / "KovraRadar" / "config.ini", "keep");
  const auto r = prepare_start(env_);
  ASSERT_TRUE(r.setup) << r.failure;
  EXPECT_EQ(read_file(r.setup->config_file), "keep");
}

TEST_F(Startup, FailuresEndWithStatusOne) {
  struct Case {
    const char* name;
    std::function<void(StartupEnvironment&)> spoil;
    const char* told = nullptr;  // the file a refused install.ini or bundle is told with
  } cases[] = {
      {"data folder blocked by a file",
       [&](StartupEnvironment& e) {
         write_file(root_.path() / "blocker", "x");
         e.local_app_data = (root_.path() / "blocker").string();
       }},
      {"no data folder base",
       [](StartupEnvironment& e) {
         e.local_app_data.reset();
         e.home_dir.reset();
       }},
      {"CA bundle missing", [](StartupEnvironment& e) { fs::remove(e.app_dir / "ca-bundle.pem"); },
       "ca-bundle.pem"},
      {"CA bundle not PEM", [](StartupEnvironment& e) { write_file(e.app_dir / "ca-bundle.pem", "garbage"); },
       "ca-bundle.pem"},
      {"CA bundle of trusted-certificate blocks",
       [](StartupEnvironment& e) {
         write_file(e.app_dir / "ca-bundle.pem",
                    testing_pem::self_signed_pem("Root", testing_pem::PemBlock::trusted_certificate));
       },
       "ca-bundle.pem"},
      {"service address not https",
       [](StartupEnvironment& e) {
         write_file(e.app_dir / "install.ini", "[install]\nservice_base_url = http://radar.example.net\n");
       },
       "install.ini"},
      {"install.ini unreadable",
       [](StartupEnvironment& e) { write_file(e.app_dir / "install.ini", "x = 1\n"); }, "install.ini"},
  };
  for (const auto& c : cases) {
    SetUp();
    fs::remove(env_.app_dir / "install.ini");
    StartupEnvironment env = env_;
    c.spoil(env);
    const auto r = prepare_start(env);
    EXPECT_FALSE(r.setup) << c.name;
    EXPECT_EQ(r.exit_status(), 1) << c.name;
    EXPECT_FALSE(r.failure.empty()) << c.name;
    const auto message = start_failure_message(r);
    EXPECT_EQ(message.has_value(), c.told != nullptr) << c.name;
    if (message && c.told) {
      EXPECT_NE(message->find(c.told), std::string::npos) << *message;
    }
  }
}

// An install.ini that cannot be read ends the start as well, and says why: the user sees the file and the
// reason, never a program that silently does not start.
TEST_F(Startup, AnInstallIniThatCannotBeReadIsToldWithItsReason) {
  using testing_files::Special;
  struct Case {
    const char* name;
    std::optional<Special> kind;  // planted; no value: `bytes` written
    std::string bytes;
    std::string reason;  // the failure, 'P' for the file's path
  };
  const auto failed = [](Special kind) {  // what the reader of the planted kinds tells
    return std::string("OSError: ") + testing_files::special_file(kind).failure;
  };
  const Case cases[] = {
      {"unreadable", Special::unreadable, "", failed(Special::unreadable)},
      {"a named pipe", Special::fifo, "", failed(Special::fifo)},
      {"a folder", Special::directory, "", failed(Special::directory)},
      {"over its bound", Special::huge, "", failed(Special::huge)},
      {"not UTF-8", std::nullopt, "[install]\nsupport_contact_url = \xff\n", "UnicodeDecodeError: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind && !testing_files::plantable(*c.kind)) continue;  // a kind of POSIX only
    TempFolder root;
    StartupEnvironment env{root.path() / "program", (root.path() / "local").string(), root.path() / "home",
                           root.path()};
    write_file(env.app_dir / "ca-bundle.pem", testing_pem::self_signed_pem("Startup Test Root"));
    const fs::path file = env.app_dir / "install.ini";
    if (c.kind)
      ASSERT_TRUE(testing_files::plant(file, *c.kind, "[install]\n", core::SETTINGS_FILE_BOUND));
    else
      write_file(file, c.bytes);
    testing_files::give_to_unprivileged_user(root.path());
    const std::string told = testing_files::run_unprivileged([&] {
      const StartupResult r = prepare_start(env);
      if (r.setup || r.exit_status() != 1) return std::string("started");
      return start_failure_message(r).value_or("nothing told");
    });
    std::string reason = c.reason;
    if (const auto at = reason.find("'P'"); at != std::string::npos)
      reason.replace(at, 3, "'" + core::path_utf8(file) + "'");
    const std::string intro =
        "Не удалось прочитать настройки установки install.ini, программа не может запуститься.\n\n";
    EXPECT_EQ(told.substr(0, intro.size() + reason.size()), intro + reason);
  }
}

TEST_F(Startup, CaBundleNamedInInstallSettings) {
  write_file(root_.path() / "certs" / "roots.pem", testing_pem::self_signed_pem("Other Root"));
  write_file(env_.app_dir / "install.ini",
             "[install]\nca_bundle = " + (root_.path() / "certs" / "roots.pem").string());
  // With the default bundle gone, the start can succeed only by reading the one that install.ini
  // names.
  fs::remove(env_.app_dir / "ca-bundle.pem");
  const auto r = prepare_start(env_);
  ASSERT_TRUE(r.setup) << r.failure;
  EXPECT_EQ(r.setup->ca_pem, read_file(root_.path() / "certs" / "roots.pem"));
}

// A user whose account name is Cyrillic, running the program from a Cyrillic folder: every folder and file
// of the start goes by its UTF-8 name (on Windows through UTF-16, never the narrow code page).
TEST_F(Startup, CyrillicUserAndProgramFoldersWorkThroughTheStart) {
  const fs::path local = root_.path() / core::path_from_utf8("Пользователи/Юля Ёлкина/AppData/Local");
  const fs::path program = root_.path() / core::path_from_utf8("Программы/Kovra Радар");
  write_file(program / core::path_from_utf8("сертификаты/корни.pem"), testing_pem::self_signed_pem("Корень"));
  // The value is relative and in UTF-8, so it must be decoded as such and then resolved against
  // the program folder to reach the file written above.
  write_file(program / "install.ini", "[install]\nca_bundle = сертификаты/корни.pem\n");
  write_file(program / "watchlist.json", "[\"Аптечка\"]");
  env_.app_dir = program;
  // The environment holds this folder as a UTF-8 string, not as a path, so it is converted here
  // and turned back into a path during the start.
  env_.local_app_data = core::path_utf8(local);
  const auto r = prepare_start(env_);
  ASSERT_TRUE(r.setup) << r.failure;
  EXPECT_EQ(core::path_utf8(r.setup->app_data_dir), core::path_utf8(local / "KovraRadar"));
  EXPECT_TRUE(fs::is_directory(local / "KovraRadar"));
  EXPECT_EQ(read_file(local / "KovraRadar" / "watchlist.json"), "[\"Аптечка\"]");  // the legacy copy
  EXPECT_EQ(r.setup->ca_pem, read_file(program / core::path_from_utf8("сертификаты/корни.pem")));

  // A failure names the folder in UTF-8, whole.
  const fs::path taken = local / core::path_from_utf8("занято");
  // The first start has already created the folder local, so this file sits inside it and blocks
  // the data folder of the second start.
  write_file(taken, "a file where the data folder's parent should be");
  env_.local_app_data = core::path_utf8(taken);
  const auto blocked = prepare_start(env_);
  EXPECT_FALSE(blocked.setup);
  EXPECT_NE(blocked.failure.find("Юля Ёлкина"), std::string::npos) << blocked.failure;
  EXPECT_NE(blocked.failure.find("занято"), std::string::npos) << blocked.failure;
}

}  // namespace
}  // namespace kr::app
