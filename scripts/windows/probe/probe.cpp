// Touches each library of the Windows prefix once, so a missing symbol fails the link and a library that
// cannot start fails under wine: ICU lower-casing (its data linked in), OpenSSL, libcurl with OpenSSL,
// libpng, simdjson, nlohmann json, cpp-httplib with TLS, Tcl and Tk loaded from the DLLs, GoogleTest.
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <png.h>
#include <simdjson.h>
#include <tcl.h>
#include <tk.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

TEST(Probe, IcuLowersCyrillicWithItsData) {
  auto text = icu::UnicodeString::fromUTF8("ПРИВЕТ İ");
  std::string out;
  text.toLower(icu::Locale("ru")).toUTF8String(out);
  EXPECT_EQ(out, "привет i̇");
  EXPECT_TRUE(u_isalpha(0x0416));
}

TEST(Probe, OpensslHashes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  unsigned int size = 0;
  ASSERT_EQ(EVP_Digest("abc", 3, digest, &size, EVP_sha256(), nullptr), 1);
  EXPECT_EQ(digest[0], 0xba);
  EXPECT_EQ(digest[31], 0xad);
}

TEST(Probe, CurlHasOpensslAndHttps) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_THAT(info->ssl_version, testing::HasSubstr("OpenSSL"));
  bool https = false;
  for (const char* const* p = info->protocols; *p; ++p) https = https || std::string(*p) == "https";
  EXPECT_TRUE(https);
  curl_global_cleanup();
}

TEST(Probe, LibpngReads) {
  EXPECT_EQ(png_access_version_number() / 100, 106);
}

TEST(Probe, JsonParsers) {
  EXPECT_EQ(nlohmann::json::parse(R"({"a": [1, 2]})")["a"][1], 2);
  simdjson::ondemand::parser parser;
  simdjson::padded_string text(std::string(R"({"b": 7})"));
  simdjson::ondemand::document doc = parser.iterate(text);
  EXPECT_EQ(int64_t(doc["b"]), 7);
}

TEST(Probe, HttplibTlsClientBuilds) {
  httplib::SSLClient client("127.0.0.1", 1);
  client.set_connection_timeout(0, 200000);
  EXPECT_FALSE(client.Get("/"));
}

TEST(Probe, TclAndTkLoad) {
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(Tcl_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
  ASSERT_EQ(Tcl_Eval(interp, "expr {6 * 7}"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "42");
  ASSERT_EQ(Tcl_Eval(interp, "info exists tcl_library"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
  EXPECT_EQ(Tk_MainWindow(interp), nullptr);  // Tk linked, not started
  Tcl_DeleteInterp(interp);
}
