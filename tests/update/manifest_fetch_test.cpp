/*
 * Fetches the update manifest from a fake host and checks the parsed fields, the request that was
 * sent and the text of each failure. The answer comes either from a ManifestVariant set on `host_`
 * or from a fault pushed to `service_` for the manifest's path, and it must be in place before the
 * fetch. failure_text() turns the outcome into a string, `no failure` on success, so accepted and
 * refused answers are compared in the same way.
 */
#include "update/manifest_fetch.hpp"

#include "update/update_fixture.hpp"

namespace kr::update {
namespace {

using test::ManifestVariant;

class ManifestFetch : public UpdateHostTest {
 protected:
  // Sets the answer and then fetches once, so a table row does not depend on the variant of the
  // row before it.
  std::string check(ManifestVariant variant) {
    host_.set_manifest(variant);
    return failure_text([&] { fetch_update_manifest(endpoint_, manifest_url()); });
  }
};

TEST_F(ManifestFetch, GetsAndValidatesTheManifestWithTheProgramsUserAgent) {
  // No variant is chosen here: the host's initial answer is the valid manifest.
  const UpdateManifest m = fetch_update_manifest(endpoint_, manifest_url());
  EXPECT_EQ(m.version, "0.24.0");
  EXPECT_EQ(m.url, host_.installer_url());
  EXPECT_EQ(m.sha256, host_.sha256());
  EXPECT_EQ(m.size, static_cast<std::int64_t>(INSTALLER_BYTES));
  const auto requests = service_.requests();
  // An ASSERT, because requests[0] is read next and must exist.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("User-Agent"), "Kovra-Auction-Radar/0.23.3");
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(ManifestFetch, EveryAnswerOfTheHostGivesItsText) {
  // One text serves all the ways a field can be wrong: it names the field, not the rule that was
  // broken.
  const std::string version = "Неверный номер версии в ответе сервера.";
  const std::string address = "Недопустимый адрес установщика обновления.";
  const std::string digest = "Неверная контрольная сумма обновления.";
  const std::string size = "Недопустимый размер обновления.";
  struct Case {
    ManifestVariant variant;
    const char* name;
    std::string text;
  };
  // The limits are inclusive: 16,384 bytes pass and 16,385 do not, and the refused size 209715201
  // is 200 * 1024 * 1024 + 1. `1.0` and `1e3` are whole in value but still refused, so the way a
  // number is written in the JSON counts.
  const Case cases[] = {
      {ManifestVariant::valid, "the valid manifest", "no failure"},
      {ManifestVariant::padded_16384, "16,384 bytes are read", "no failure"},
      {ManifestVariant::padded_16385, "16,385 bytes are too many",
       "Ответ сервера обновлений слишком большой."},
      {ManifestVariant::not_found, "404 shows its code", "HTTP 404"},
      {ManifestVariant::server_error, "500 shows its code", "HTTP 500"},
      {ManifestVariant::not_an_object, "a list", "Неверный формат описания обновления."},
      {ManifestVariant::version_two_groups, "1.2", version},
      {ManifestVariant::version_four_groups, "1.2.3.4", version},
      {ManifestVariant::version_too_long, "1000.0.0", version},
      {ManifestVariant::version_leading_v, "v0.24.0", version},
      {ManifestVariant::version_spaces, "blanks around", version},
      {ManifestVariant::version_newline, "a trailing line break", version},
      {ManifestVariant::version_non_ascii_digit, "an Arabic-Indic digit", version},
      {ManifestVariant::version_number, "a JSON number", version},
      {ManifestVariant::url_http, "plain http", address},
      {ManifestVariant::url_port_443, "a second port", address},
      {ManifestVariant::url_other_host, "another host", address},
      {ManifestVariant::url_query, "a query", address},
      {ManifestVariant::url_fragment, "a fragment", address},
      {ManifestVariant::url_other_file, "another file name", address},
      {ManifestVariant::url_tab_inside, "a tab is not dropped", address},
      {ManifestVariant::url_backslash, "a backslash", address},
      {ManifestVariant::url_not_text, "a number", address},
      {ManifestVariant::sha256_63, "63 digits", digest},
      {ManifestVariant::sha256_65, "65 digits", digest},
      {ManifestVariant::sha256_not_hex, "a g", digest},
      {ManifestVariant::sha256_missing, "no digest", digest},
      {ManifestVariant::size_zero, "0", size},
      {ManifestVariant::size_negative, "-1", size},
      {ManifestVariant::size_true, "true", size},
      {ManifestVariant::size_fraction, "1.0", size},
      {ManifestVariant::size_exponent, "1e3", size},
      {ManifestVariant::size_text, "\"1000\"", size},
      {ManifestVariant::size_over_limit, "209715201", size},
      {ManifestVariant::size_missing, "no size", size},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.variant), c.text) << c.name;
}

TEST_F(ManifestFetch, AnErrorStatusWinsOverItsBody) {
  // The body of an error answer is not read: neither its size nor a broken end changes the text.
  struct Case {
    const char* name;
    test::Fault fault;
    std::string text;
  };
  // Both bodies would give another text if they were read before the status was judged: the first
  // is 5000 bytes over the limit and would count as too large, the second would end in a
  // connection error.
  const Case cases[] = {
      {"a 500 page longer than a manifest may be",
       test::Fault::raw(500, std::string(MANIFEST_MAX_BYTES + 5000, 'x'), "text/html"), "HTTP 500"},
      {"a 503 whose connection closes mid-body",
       test::Fault::close_mid_answer(test::FakeResponse{503, {}, std::string(4000, 'y'), "text/html"}),
       "HTTP 503"},
  };
  for (const auto& c : cases) {
    // Pushed anew before each fetch, so every row meets its own answer.
    service_.push_fault("/updates/windows/latest", c.fault);
    EXPECT_EQ(failure_text([&] { fetch_update_manifest(endpoint_, manifest_url()); }), c.text) << c.name;
  }
}

TEST_F(ManifestFetch, AnEndlessAnswerStopsJustPastTheBound) {
  // 2^40 bytes are a tebibyte, so a reader that collected the body before measuring it would not
  // get done. The shift is made on std::size_t because an int cannot hold the result.
  service_.push_fault("/updates/windows/latest", test::Fault::huge_body(std::size_t(1) << 40));
  EXPECT_EQ(failure_text([&] { fetch_update_manifest(endpoint_, manifest_url()); }),
            "Ответ сервера обновлений слишком большой.");
}

}  // namespace
}  // namespace kr::update
