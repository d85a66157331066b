#include "update/manifest_fetch.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::update {
namespace {

using core::Json;

// A valid manifest for the update host 127.0.0.1, its body padded with blanks to `size` bytes.
std::string manifest_body(std::size_t size) {
  Json m = Json::object();
  m["version"] = "0.24.0";
  m["url"] = "https://127.0.0.1/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe";
  m["sha256"] = std::string(64, 'b');
  m["size"] = 5;
  std::string body = m.dump();
  if (body.size() < size) body.append(size - body.size(), ' ');
  return body;
}

class ManifestFetch : public testing::Test {
 protected:
  void answer(test::FakeResponse response) {
    service_.add_route("GET", "/updates/windows/latest",
                       [response](const test::RecordedRequest&) { return response; });
  }
  std::string failure_of() {
    try {
      fetch_update_manifest(client_, service_.base_url() + "/updates/windows/latest", "127.0.0.1", "0.23.3");
    } catch (const core::Failure& e) {
      return e.message();
    }
    return "accepted";
  }

  test::FakeService service_;
  net::HttpsClient client_{service_.ca_pem(), manifest_https_options()};
};

TEST_F(ManifestFetch, GetsAndValidatesTheManifest) {
  answer({200, {}, manifest_body(0), "application/json"});
  const UpdateManifest m =
      fetch_update_manifest(client_, service_.base_url() + "/updates/windows/latest", "127.0.0.1", "0.23.3");
  EXPECT_EQ(m.version, "0.24.0");
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("User-Agent"), "Kovra-Auction-Radar/0.23.3");
}

TEST_F(ManifestFetch, BoundsTheBodyAt16384Bytes) {
  answer({200, {}, manifest_body(16384), "application/json"});
  EXPECT_EQ(failure_of(), "accepted");
  test::FakeService other;
  other.add_route("GET", "/updates/windows/latest", [](const test::RecordedRequest&) {
    return test::FakeResponse{200, {}, manifest_body(16385), "application/json"};
  });
  net::HttpsClient client(other.ca_pem(), manifest_https_options());
  try {
    fetch_update_manifest(client, other.base_url() + "/updates/windows/latest", "127.0.0.1", "0.23.3");
    ADD_FAILURE() << "accepted";
  } catch (const core::Failure& e) {
    EXPECT_EQ(e.message(), "Ответ сервера обновлений слишком большой.");
  }
}

TEST_F(ManifestFetch, AnErrorStatusShowsAsItsCode) {
  answer({404, {}, "{\"detail\": \"Not Found\"}", "application/json"});
  EXPECT_EQ(failure_of(), "HTTP 404");
}

TEST_F(ManifestFetch, AnErrorStatusWinsOverItsBody) {
  // The body of an error answer is not read: neither its size nor a broken end changes the text.
  struct Case {
    const char* name;
    test::Fault fault;
    std::string text;
  };
  const Case cases[] = {
      {"a 500 page longer than a manifest may be",
       test::Fault::raw(500, std::string(MANIFEST_MAX_BYTES + 5000, 'x'), "text/html"), "HTTP 500"},
      {"a 503 whose connection closes mid-body",
       test::Fault::close_mid_answer(test::FakeResponse{503, {}, std::string(4000, 'y'), "text/html"}),
       "HTTP 503"},
  };
  answer({200, {}, manifest_body(0), "application/json"});
  for (const auto& c : cases) {
    service_.push_fault("/updates/windows/latest", c.fault);
    EXPECT_EQ(failure_of(), c.text) << c.name;
  }
}

TEST_F(ManifestFetch, ARefusedManifestGivesTheRefusalsText) {
  answer({200, {}, "[]", "application/json"});
  EXPECT_EQ(failure_of(), "Неверный формат описания обновления.");
}

}  // namespace
}  // namespace kr::update
