/*
 * Serves a scripted software update through a FakeService: a JSON manifest at one path and a
 * generated installer at others, each in its correct form or in a deliberately altered one. The
 * constructor fills a State and then adds two routes whose handlers share it, so the State lives
 * on with the routes even if the FakeUpdateHost goes first. Handlers read the chosen variant when
 * a request arrives, so a setter affects later requests and not an answer already under way.
 * Installer bytes are computed from their position alone, both for the published hash and for the
 * stream, so the two agree without the whole installer being held in memory.
 */
#include "support/fake/update_host.hpp"

#include <openssl/evp.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace kr::test {
namespace {

using core::Json;

// Largest piece made at once, when hashing and when streaming.
constexpr std::size_t CHUNK = 65536;

// One 64-bit word of the installer, the same for the same index on every run (splitmix64).
std::uint64_t word_at(std::uint64_t index) {
  // The word depends on its index alone, with no running state, so a stream can start at any
  // offset. Unsigned arithmetic wraps modulo 2^64, which keeps the bytes the same on every
  // platform.
  std::uint64_t z = index + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Hashes the same bytes the routes send, piece by piece: a size of 70000 is read as 65536 and then
// 4464 bytes. Size 0 skips the loop and gives the digest of empty input.
std::string hex_sha256_of_installer(std::size_t size) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (std::size_t at = 0; at < size; at += CHUNK) {
    const std::string piece = FakeUpdateHost::installer_bytes(at, std::min(CHUNK, size - at));
    EVP_DigestUpdate(ctx, piece.data(), piece.size());
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  // High half of each byte first, in lower case: 0xa5 becomes "a5", and the 32 digest bytes become
  // 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    out += DIGITS[digest[i] >> 4];
    out += DIGITS[digest[i] & 15];
  }
  return out;
}

}  // namespace

// Shared by the FakeUpdateHost and both route handlers. The texts, size and port are set before
// the routes are added and not changed afterwards, so handlers read them without the lock.
struct FakeUpdateHost::State {
  std::string version, notes, sha256, base_url;
  std::size_t size = 0;
  int port = 0;
  // Guards the two variants and `hold`; the request counter and the pace are atomic instead.
  std::mutex lock;
  ManifestVariant manifest_variant = ManifestVariant::valid;
  InstallerVariant installer_variant = InstallerVariant::exact;
  std::atomic<std::size_t> installer_requests{0};
  std::atomic<std::size_t> pace{0};
  FakeService* service = nullptr;                   // the routes run only while it is there
  std::optional<std::pair<std::size_t, int>> hold;  // (bytes, gate): see hold_installer_after

  std::string file_name() const { return "KovraAuctionRadar_Setup_v" + version + ".exe"; }
  std::string path() const { return "/updates/windows/" + file_name(); }
  std::string installer_url() const { return base_url + path(); }
  Json manifest() const;
  std::string manifest_body(ManifestVariant variant) const;
};

// Byte i is taken from word i / 8, lowest byte first: byte 10 is word 1 shifted right by 16 bits.
// Neighbouring ranges therefore join without a seam, wherever they are cut.
std::string FakeUpdateHost::installer_bytes(std::size_t offset, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = offset; i < offset + count; ++i)
    out += static_cast<char>(word_at(i / 8) >> (8 * (i % 8)));
  return out;
}

namespace {

// A pause in a stream: once `bytes` are sent, it waits at `gate` of `service`.
struct StreamHold {
  FakeService* service = nullptr;
  std::size_t bytes = 0;
  int gate = 0;
};

// `limit` bytes of the installer (none: endless), the byte at `flip` altered.
FakeResponse installer_answer(std::optional<std::size_t> limit, std::optional<std::size_t> flip,
                              std::size_t pace = 0, std::optional<StreamHold> hold = std::nullopt) {
  FakeResponse r;
  // Without a limit there is no Content-Length either, so the endless answer goes out chunked.
  r.content_type = "application/octet-stream";
  r.generated_length = limit;
  r.generate = [limit, flip, pace, hold](std::size_t offset, std::string& chunk) {
    // `offset` must not pass the limit, as the unsigned subtraction would wrap.
    std::size_t count = limit ? std::min(CHUNK, *limit - offset) : CHUNK;
    // Cutting the chunk here makes a later call start exactly at the hold, which the equality test
    // below needs. With a hold at 100000 the chunks are 65536 and 34464 bytes, and the next call
    // waits. A hold at 0 waits before the first byte.
    if (hold && offset < hold->bytes) count = std::min(count, hold->bytes - offset);  // stop at the hold
    if (hold && offset == hold->bytes) hold->service->hold_at(hold->gate);
    // The pause comes before the chunk is handed over and lasts as long as its bytes take at that
    // rate: 65536 bytes at 655360 per second wait 100000 microseconds. Pace 0 means no pause, and
    // the test also avoids a division by zero.
    if (pace) std::this_thread::sleep_for(std::chrono::microseconds(count * 1000000 / pace));
    chunk = FakeUpdateHost::installer_bytes(offset, count);
    // Flipping one bit keeps the length right, so only the hash can show the change. The index is
    // relative to the chunk, and only the chunk that covers `flip` is touched.
    if (flip && *flip >= offset && *flip < offset + count) chunk[*flip - offset] ^= 0x01;
    return !limit || offset + count < *limit;
  };
  return r;
}

FakeResponse redirect(const std::string& location) {
  FakeResponse r;
  r.status = 302;
  r.headers = {{"Location", location}};
  r.body = "";
  r.content_type = "text/plain";
  return r;
}

}  // namespace

FakeUpdateHost::FakeUpdateHost(FakeService& service, std::string version, std::size_t size, std::string notes)
    : state_(std::make_shared<State>()) {
  state_->version = std::move(version);
  state_->notes = std::move(notes);
  state_->size = size;
  // Generates and hashes the whole installer once, so construction takes time in proportion to
  // `size`.
  state_->sha256 = hex_sha256_of_installer(size);
  state_->base_url = service.base_url();
  state_->port = service.port();
  state_->service = &service;
  service.add_route("GET", "/updates/windows/latest", [state = state_](const RecordedRequest&) {
    ManifestVariant variant;
    {
      // Held only to copy the variant; the body is built after the lock is released.
      std::lock_guard l(state->lock);
      variant = state->manifest_variant;
    }
    if (variant == ManifestVariant::not_found) return FakeResponse::json(Json{{"detail", "Not Found"}}, 404);
    if (variant == ManifestVariant::server_error)
      return FakeResponse{500, {}, "<html><body>Internal Server Error</body></html>", "text/html"};
    return FakeResponse{200, {}, state->manifest_body(variant), "application/json"};
  });

  const auto installer = [state = state_](const RecordedRequest& request) {
    // Counts each request that reaches this route, mirror and redirected ones included: a client
    // that follows redirect_same_host adds two.
    ++state->installer_requests;
    InstallerVariant variant;
    {
      std::lock_guard l(state->lock);
      variant = state->installer_variant;
    }
    const std::size_t n = state->size;
    const std::string file = state->file_name();
    // The mirror answers the exact installer before the variant is looked at. Otherwise
    // redirect_same_host would send the client round to itself for ever. Pace and hold do not
    // apply here.
    if (request.path == "/updates/mirror/" + file) return installer_answer(n, std::nullopt);
    switch (variant) {
      case InstallerVariant::exact: {
        std::optional<StreamHold> hold;
        {
          std::lock_guard l(state->lock);
          if (state->hold) hold = StreamHold{state->service, state->hold->first, state->hold->second};
        }
        return installer_answer(n, std::nullopt, state->pace.load(), hold);
      }
      case InstallerVariant::one_byte_more:
        // The first n bytes still match the published hash; only the extra one, the next of the
        // sequence, is wrong.
        return installer_answer(n + 1, std::nullopt);
      case InstallerVariant::endless:
        return installer_answer(std::nullopt, std::nullopt);
      case InstallerVariant::one_byte_less:
        return installer_answer(n - 1, std::nullopt);
      case InstallerVariant::flipped_byte:
        // Alters the middle byte: byte 500 of 1000.
        return installer_answer(n, n / 2);
      case InstallerVariant::redirect_other_host:
        // Same port and path under another name. The service's default certificate also names
        // localhost, so the connection itself can succeed and the changed host is what the client
        // has to notice.
        return redirect("https://localhost:" + std::to_string(state->port) + state->path());
      case InstallerVariant::redirect_http:
        return redirect("http://127.0.0.1:" + std::to_string(state->port) + state->path());
      case InstallerVariant::redirect_same_host:
        return redirect("/updates/mirror/" + file);
      case InstallerVariant::redirect_loop:
        return redirect(state->path());
      case InstallerVariant::not_found:
        break;
    }
    return FakeResponse::json(Json{{"detail", "Not Found"}}, 404);
  };
  // Matches any .exe name in either directory, not only the current file name.
  service.add_route("GET", "/updates/(windows|mirror)/[^/]+\\.exe", installer);
}

void FakeUpdateHost::set_manifest(ManifestVariant variant) {
  std::lock_guard l(state_->lock);
  state_->manifest_variant = variant;
}

void FakeUpdateHost::set_pace(std::size_t bytes_per_second) {
  state_->pace = bytes_per_second;
}

// Takes effect only for the exact variant. `gate` must come from new_gate() of the service given
// to the constructor, since the stream waits there.
void FakeUpdateHost::hold_installer_after(std::size_t bytes, int gate) {
  std::lock_guard l(state_->lock);
  state_->hold = std::make_pair(bytes, gate);
}

void FakeUpdateHost::set_installer(InstallerVariant variant) {
  std::lock_guard l(state_->lock);
  state_->installer_variant = variant;
}

const std::string& FakeUpdateHost::version() const {
  return state_->version;
}
std::size_t FakeUpdateHost::size() const {
  return state_->size;
}
const std::string& FakeUpdateHost::sha256() const {
  return state_->sha256;
}
std::string FakeUpdateHost::file_name() const {
  return state_->file_name();
}
std::string FakeUpdateHost::installer_url() const {
  return state_->installer_url();
}
std::size_t FakeUpdateHost::installer_requests() const {
  return state_->installer_requests.load();
}

Json FakeUpdateHost::manifest() const {
  return state_->manifest();
}

std::string FakeUpdateHost::manifest_body(ManifestVariant variant) const {
  return state_->manifest_body(variant);
}

Json FakeUpdateHost::State::manifest() const {
  Json m = Json::object();
  m["version"] = version;
  m["url"] = installer_url();
  m["sha256"] = sha256;
  m["size"] = size;
  m["notes"] = notes;
  return m;
}

std::string FakeUpdateHost::State::manifest_body(ManifestVariant variant) const {
  using V = ManifestVariant;
  Json m = manifest();
  const std::string url = installer_url();
  const std::string host_port = "127.0.0.1:" + std::to_string(port);
  // Starts from the correct URL and replaces the first match. `from` must occur in it: a failed
  // find gives npos, and replace then throws std::out_of_range.
  const auto replace_in_url = [&](const std::string& from, const std::string& to) {
    std::string u = url;
    u.replace(u.find(from), from.size(), to);
    m["url"] = u;
  };
  switch (variant) {
    case V::valid:
    // The route answers these two itself; asked for directly, they give the valid body.
    case V::not_found:
    case V::server_error:
      break;
    case V::padded_16384:
    case V::padded_16385: {
      std::string body = m.dump();
      const std::size_t want = variant == V::padded_16384 ? 16384 : 16385;
      if (body.size() > want) throw std::logic_error("manifest longer than its padding");
      // Trailing spaces are legal JSON whitespace, so the two padded bodies parse alike and differ
      // only in length, by one byte.
      return body + std::string(want - body.size(), ' ');
    }
    case V::not_an_object:
      return "[" + m.dump() + "]";
    case V::version_two_groups:
      m["version"] = "1.2";
      break;
    case V::version_four_groups:
      m["version"] = "1.2.3.4";
      break;
    case V::version_too_long:
      m["version"] = "1000.0.0";
      break;
    case V::version_leading_v:
      m["version"] = "v" + version;
      break;
    case V::version_spaces:
      m["version"] = " " + version + " ";
      break;
    case V::version_newline:
      m["version"] = version + "\n";
      break;
    case V::version_non_ascii_digit:
      // U+0663 is a decimal digit in Unicode but not in ASCII, so a digit test that accepts all of
      // Unicode would let it through.
      m["version"] = "0.24.\u0663";
      break;
    case V::version_number:
      m["version"] = 24;
      break;
    case V::url_http:
      replace_in_url("https://", "http://");
      break;
    case V::url_port_443:
      replace_in_url(host_port, host_port + ":443");
      break;
    case V::url_other_host:
      replace_in_url("127.0.0.1", "localhost");
      break;
    case V::url_query:
      m["url"] = url + "?x=1";
      break;
    case V::url_fragment:
      m["url"] = url + "#top";
      break;
    case V::url_other_file:
      replace_in_url(file_name(), "Other.exe");
      break;
    case V::url_tab_inside:
      replace_in_url("/windows/", "/win\tdows/");
      break;
    case V::url_backslash:
      replace_in_url("/windows/", "/windows\\");
      break;
    case V::url_not_text:
      m["url"] = 1;
      break;
    case V::sha256_63:
      m["sha256"] = sha256.substr(0, 63);
      break;
    case V::sha256_65:
      m["sha256"] = sha256 + "a";
      break;
    case V::sha256_not_hex:
      // Still 64 characters long, so only the last one gives it away.
      m["sha256"] = sha256.substr(0, 63) + "g";
      break;
    case V::sha256_missing:
      m.erase("sha256");
      break;
    case V::size_zero:
      m["size"] = 0;
      break;
    case V::size_negative:
      m["size"] = -1;
      break;
    case V::size_true:
      m["size"] = true;
      break;
    case V::size_fraction:
      m["size"] = 1.0;
      break;
    case V::size_exponent: {
      // The spelling 1e3 cannot be set through a number value, so a placeholder text is dumped and
      // then replaced together with its quotes, six characters in all.
      m["size"] = "SIZE";
      std::string body = m.dump();
      body.replace(body.find("\"SIZE\""), 6, "1e3");
      return body;
    }
    case V::size_text:
      m["size"] = "1000";
      break;
    case V::size_over_limit:
      // Only the declared size changes; the URL and hash still describe the real installer.
      m["size"] = 209715201;
      break;
    case V::size_missing:
      m.erase("size");
      break;
  }
  return m.dump();
}

}  // namespace kr::test
