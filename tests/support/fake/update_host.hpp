// The update host on a FakeService: the manifest at /updates/windows/latest and one installer under
// /updates/windows/, each switchable to the deviations the updater must survive. The installer's bytes are
// made while they are sent (the same bytes for the same size on every run), so a 200 MB installer costs no
// memory.
//
//   test::FakeService service;
//   test::FakeUpdateHost host(service, "0.24.0", 3 * 1048576 + 5);
//   host.set_installer(test::InstallerVariant::flipped_byte);
//   ... the program's check and download against service.base_url() ...
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/json.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::test {

// What the manifest path answers.
enum class ManifestVariant {
  valid,                    // the manifest of the installer (version, url, sha256, size, notes)
  padded_16384,             // the valid manifest padded with blanks to exactly 16,384 bytes
  padded_16385,             // the same, one byte longer
  not_found,                // 404 with a JSON detail
  server_error,             // 500 with an HTML page
  not_an_object,            // a JSON list
  version_two_groups,       // "1.2"
  version_four_groups,      // "1.2.3.4"
  version_too_long,         // "1000.0.0"
  version_leading_v,        // "v0.24.0"
  version_spaces,           // " 0.24.0 "
  version_newline,          // "0.24.0\n"
  version_non_ascii_digit,  // "0.24.٣" (an Arabic-Indic digit)
  version_number,           // a JSON number
  url_http,                 // plain http
  url_port_443,             // the host followed by ":443"
  url_other_host,           // "localhost" in place of the host
  url_query,                // "?x=1"
  url_fragment,             // "#top"
  url_other_file,           // another file name under /updates/windows/
  url_tab_inside,           // a tab in the path
  url_backslash,            // "\" in the path
  url_not_text,             // a JSON number
  sha256_63,                // 63 hex digits
  sha256_65,                // 65 hex digits
  sha256_not_hex,           // 64 characters, one "g"
  sha256_missing,           // no key
  size_zero,
  size_negative,
  size_true,
  size_fraction,    // 1.0
  size_exponent,    // 1e3
  size_text,        // "1000"
  size_over_limit,  // 209715201
  size_missing,
};

// What the installer path answers.
enum class InstallerVariant {
  exact,                // exactly the announced bytes
  one_byte_more,        // one byte more than announced
  endless,              // the bytes, then more, chunked without an end
  one_byte_less,        // one byte short
  flipped_byte,         // the announced size with one byte altered
  redirect_other_host,  // 302 to https://localhost:<port>/... (the same server under another name)
  redirect_http,        // 302 to http://127.0.0.1:<port>/...
  redirect_same_host,   // 302 to /updates/mirror/<file>, which serves the exact bytes
  redirect_loop,        // 302 to itself, for ever
  not_found,            // 404
};

class FakeUpdateHost {
 public:
  // Installs the routes on `service`; the installer has `size` bytes for `version`. The routes keep what they
  // serve, so the object may go before the service (its setters then change nothing).
  FakeUpdateHost(FakeService& service, std::string version, std::size_t size, std::string notes = {});

  void set_manifest(ManifestVariant variant);
  void set_installer(InstallerVariant variant);
  // Sends the installer at about this many bytes per second (0: as fast as it goes), so a demo download
  // can be watched.
  void set_pace(std::size_t bytes_per_second);
  // Holds the installer's stream at `gate` of the service (FakeService::new_gate) once its first `bytes`
  // are sent, until the test opens the gate: a download that is under way for as long as the test wants.
  void hold_installer_after(std::size_t bytes, int gate);

  const std::string& version() const;
  std::size_t size() const;
  const std::string& sha256() const;  // of the exact bytes, lower-case hexadecimal
  std::string file_name() const;      // "KovraAuctionRadar_Setup_v<version>.exe"
  std::string installer_url() const;  // on the service's own address, port included
  core::Json manifest() const;        // the valid manifest
  std::string manifest_body(ManifestVariant variant) const;
  std::size_t installer_requests() const;  // requests that reached the installer path

  // The installer's exact bytes from `offset`, `count` of them (what the host serves).
  static std::string installer_bytes(std::size_t offset, std::size_t count);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace kr::test
