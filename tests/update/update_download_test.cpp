/*
 * Downloads the installer from a fake host and checks the returned path or failure text together
 * with what is left in `folder_`. The bytes go to the installer's name plus `.part`, and the file
 * gets its final name only after size and checksum have been checked. The tests therefore look at
 * the folder after success and failure alike, and count the requests to show that a refused
 * address was not contacted.
 */
#include "update/update_download.hpp"

#include <fstream>

#include "support/hang_guard.hpp"
#include "support/special_files.hpp"
#include "update/update_fixture.hpp"

namespace kr::update {
namespace {

using test::InstallerVariant;

// Given when more bytes arrive than announced. A body that ends early is reported with DIGEST_TEXT
// instead, as the `one_byte_less` row shows.
const std::string SIZE_TEXT = "Размер загруженного установщика не совпадает с ожидаемым.";
const std::string DIGEST_TEXT = "Контрольная сумма установщика не совпадает. Обновление отменено.";
const std::string REDIRECT_TEXT = "Сервер перенаправил загрузку на посторонний адрес.";

class Download : public UpdateHostTest {
 protected:
  // The manifest stays the valid one, so the variants differ only in what the host serves for the
  // installer.
  std::string download(InstallerVariant variant) {
    host_.set_installer(variant);
    return failure_text([&] { download_verified_update(endpoint_, valid_manifest(), folder_); });
  }
  // Binary mode keeps the bytes free of line end conversion. A file that cannot be opened reads as
  // an empty string, so a comparison with real content fails.
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The folder is made first because std::ofstream does not create it. The unnamed stream closes
  // at the end of its statement, so the bytes are in the file before the caller goes on.
  static void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(Download, StreamsVerifiesAndRenamesTheInstaller) {
  const auto path = download_verified_update(endpoint_, valid_manifest(), folder_);
  EXPECT_EQ(path, folder_ / "KovraAuctionRadar_Setup_v0.24.0.exe");
  EXPECT_EQ(read(path), test::FakeUpdateHost::installer_bytes(0, INSTALLER_BYTES));
  // The installer is the only entry, so the `.part` file was renamed rather than copied.
  EXPECT_EQ(folder_listing(), std::vector<std::string>{"KovraAuctionRadar_Setup_v0.24.0.exe"});
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe");
  EXPECT_EQ(requests[0].header("User-Agent"), "Kovra-Auction-Radar/0.23.3");
}

TEST_F(Download, EveryFailureLeavesNoPartFile) {
  struct Case {
    InstallerVariant variant;
    const char* name;
    std::string text;
    std::size_t installer_requests;  // how many requests reached the installer paths
  };
  // In the two rows refused with REDIRECT_TEXT the count of 1 is the first request alone. In the
  // loop, the first request and ten followed hops make 11, and the last 302 is then reported like
  // any other error status.
  const Case cases[] = {
      {InstallerVariant::one_byte_more, "one byte more than announced", SIZE_TEXT, 1},
      {InstallerVariant::endless, "an endless body stops at the size", SIZE_TEXT, 1},
      {InstallerVariant::one_byte_less, "one byte short", DIGEST_TEXT, 1},
      {InstallerVariant::flipped_byte, "one byte altered", DIGEST_TEXT, 1},
      {InstallerVariant::redirect_other_host, "a hop to another host is never requested", REDIRECT_TEXT, 1},
      {InstallerVariant::redirect_http, "a hop over http is never requested", REDIRECT_TEXT, 1},
      {InstallerVariant::redirect_loop, "ten hops and no more", "HTTP 302", 11},
      {InstallerVariant::not_found, "404", "HTTP 404", 1},
  };
  for (const Case& c : cases) {
    // The host's counter runs on through the table, so each row is judged by the difference.
    const std::size_t before = host_.installer_requests();
    EXPECT_EQ(download(c.variant), c.text) << c.name;
    EXPECT_EQ(folder_listing(), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(host_.installer_requests() - before, c.installer_requests) << c.name;
  }
}

TEST_F(Download, ARedirectOnTheUpdateHostIsFollowed) {
  EXPECT_EQ(download(InstallerVariant::redirect_same_host), "no failure");
  EXPECT_EQ(read(folder_ / host_.file_name()), test::FakeUpdateHost::installer_bytes(0, INSTALLER_BYTES));
  const auto requests = service_.requests();
  // The first request is for the address in the manifest, the second for the target of the
  // redirect.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/updates/mirror/" + host_.file_name());
}

TEST_F(Download, LeftoversOfThisVersionAreReplacedAndOthersStay) {
  const std::string name = host_.file_name();
  // With 100 bytes more than the installer, a download that wrote over the old file without
  // emptying it would leave a tail of `p` and fail the content check below.
  write(folder_ / (name + ".part"), std::string(INSTALLER_BYTES + 100, 'p'));  // longer than the installer
  write(folder_ / name, "an older download of the same name");
  write(folder_ / "KovraAuctionRadar_Setup_v0.23.9.exe.part", "interrupted");
  write(folder_ / "KovraAuctionRadar_Setup_v0.23.8.exe", "earlier installer");

  EXPECT_EQ(download(InstallerVariant::exact), "no failure");
  EXPECT_EQ(read(folder_ / name), test::FakeUpdateHost::installer_bytes(0, INSTALLER_BYTES));
  // Only the two names of this version are touched: the `.part` of 0.23.9 stays although it is a
  // leftover as well.
  EXPECT_EQ(folder_listing(), (std::vector<std::string>{"KovraAuctionRadar_Setup_v0.23.8.exe",
                                                        "KovraAuctionRadar_Setup_v0.23.9.exe.part", name}));

  // A failed download removes its own ".part", never the verified installer of the same name.
  write(folder_ / (name + ".part"), "leftover");
  EXPECT_EQ(download(InstallerVariant::flipped_byte), DIGEST_TEXT);
  EXPECT_FALSE(std::filesystem::exists(folder_ / (name + ".part")));
  EXPECT_EQ(read(folder_ / name), test::FakeUpdateHost::installer_bytes(0, INSTALLER_BYTES));
}

// What a careless user or another program may leave under the temporary file's name: the download never
// writes through it or waits on it, fails with the reason, and leaves it (and what a link points to) as it
// was; no installer appears.
TEST_F(Download, AnEntryThatIsNoRegularFileInThePartsPlaceIsRefusedAndLeftAsItWas) {
  const std::string name = host_.file_name();
  const std::filesystem::path part = folder_ / (name + ".part");
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES_REFUSED_FOR_A_FRESH_FILE) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    // Each kind starts with an empty folder, so nothing planted for the one before can affect it.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The user's own file that a link points to: not to be touched.
    if (!testing_files::plant(part, c.kind, "the user's own notes", 1 << 20)) continue;
    const std::string before = testing_files::snapshot(part);
    // Set up before the download because opening some entries can block for good, as a named pipe
    // does when nobody holds its other end.
    testing_files::HangGuard guard;
    std::string expected = c.failure;  // 'P' for the temporary file's path
    // The expected text must contain `'P'`: if it did not, find() would return npos and replace()
    // would throw.
    expected.replace(expected.find("'P'"), 3, "'" + part.string() + "'");
    EXPECT_EQ(download(InstallerVariant::exact), expected);
    EXPECT_EQ(testing_files::snapshot(part), before);
    // symlink_status looks at the entry itself. A plain exists() follows links and would report a
    // dangling one as absent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_ / name)));
  }
}

// A file an interrupted download left is replaced by a fresh one: a second name of it (a hard link) keeps
// its old content.
TEST_F(Download, ALeftoverPartIsRemovedNotWrittenThrough) {
  const std::string name = host_.file_name();
  const std::filesystem::path part = folder_ / (name + ".part");
  const std::filesystem::path other = folder_.parent_path() / "other name";
  write(part, "left by an interrupted download");
  // Both names now lead to the same file, so writing into `part` would show up under `other`.
  // Removing `part` takes away one name only, and the new file made in its place is separate.
  std::filesystem::create_hard_link(part, other);
  EXPECT_EQ(download(InstallerVariant::exact), "no failure");
  EXPECT_EQ(read(folder_ / name), test::FakeUpdateHost::installer_bytes(0, INSTALLER_BYTES));
  EXPECT_EQ(read(other), "left by an interrupted download");
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(Download, AFolderThatCannotBeMadeFailsWithTheSystemsText) {
  // A regular file stands where a parent folder is needed, so creating the folder fails with error
  // 20, ENOTDIR on Linux, whatever rights the user has.
  write(folder_.parent_path() / "file", "x");
  const auto blocked = folder_.parent_path() / "file" / "updates";
  EXPECT_EQ(failure_text([&] { download_verified_update(endpoint_, valid_manifest(), blocked); }),
            "[Errno 20] Not a directory: '" + blocked.string() + "'");
  // The folder is made before the host is contacted, so this failure costs no request.
  EXPECT_EQ(service_.request_count(), 0u);
}

}  // namespace
}  // namespace kr::update
