// kr_bench_update: downloads an installer of N MB from the in-process fake update host with
// download_verified_update and prints the time, the throughput, the growth of resident memory (peak during
// the download over the resident size before it; the in-process server's buffers count too), and the speed
// of the program's streaming SHA-256 over the downloaded file against `openssl dgst -sha256` on the same file
// (OpenSSL's own digest, the fastest at hand), each with its goal and verdict.
//
//   kr_bench_update [--megabytes N] [--keep]
#ifdef _WIN32
#include <process.h>  // getpid
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "bench_figures.hpp"
#include "core/utf16.hpp"
#include "net/https_client.hpp"
#include "platform/memory.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/update_host.hpp"
#include "update/manifest.hpp"
#include "update/manifest_fetch.hpp"
#include "update/sha256.hpp"
#include "update/update_download.hpp"

namespace {

using Clock = std::chrono::steady_clock;

const char* const USAGE =
    "usage: kr_bench_update [--megabytes N] [--keep]\n"
    "  --megabytes N  size of the installer in MiB (default 200, the largest a manifest may announce)\n"
    "  --keep         keep the downloaded file (its path is printed)\n"
    "Goals: resident memory grows by less than 8 MB; hashing at no less than 80 % of the speed of\n"
    "`openssl dgst -sha256` (best of 3 runs each; min / median / max printed). Exit status 1 when one is "
    "missed.\n";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds `openssl dgst -sha256 file` takes in each of 3 runs (the file is in the page cache after the
// download); none where there is no openssl command (Windows).
std::vector<double> openssl_seconds(const std::string& file, std::string& digest) {
  std::vector<double> runs;
#ifdef _WIN32
  (void)file;
  (void)digest;
#else
  for (int i = 0; i < 3; ++i) {
    const std::string command = "openssl dgst -sha256 -r '" + file + "' 2>/dev/null";
    const auto start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run openssl");
    char buffer[128] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    const int status = ::pclose(pipe);
    if (!read || status != 0) return {};
    digest = std::string(buffer, 64);
    runs.push_back(seconds_since(start));
  }
#endif
  return runs;
}

// Seconds the program's digest takes over the file read in the pieces libcurl hands over (16 KiB), 3 runs.
std::vector<double> our_hash_seconds(const std::filesystem::path& file, std::string& digest) {
  std::vector<double> runs;
  std::vector<char> piece(16384);
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    std::ifstream in(file, std::ios::binary);
    kr::update::Sha256 sha;
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
      sha.update(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
    digest = sha.hex();
    runs.push_back(seconds_since(start));
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = 200;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--megabytes" && i + 1 < argc) {
      megabytes = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--keep") {
      keep = true;
    } else {
      std::cerr << USAGE;
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }
  if (megabytes == 0 || megabytes > 200) {
    std::cerr << "the size must be 1 to 200 MiB\n" << USAGE;
    return 2;
  }
  try {
    const std::size_t bytes = megabytes << 20;
    const auto folder =
        std::filesystem::temp_directory_path() / ("kr_bench_update_" + std::to_string(::getpid()));
    kr::test::FakeService service;
    std::cout << "preparing a " << megabytes << " MiB installer on the fake update host...\n";
    kr::test::FakeUpdateHost host(service, "0.24.0", bytes);
    kr::update::UpdateEndpoint endpoint{
        std::make_shared<const kr::net::HttpsClient>(service.ca_pem(), kr::update::manifest_https_options()),
        "127.0.0.1:" + std::to_string(service.port()), "0.23.3"};
    const auto manifest = kr::update::validate_update_manifest(host.manifest(), endpoint.host);

    // Where the peak cannot be started over (Windows), it counts from the start of the program.
    const bool peak_of_download = kr::platform::reset_peak_resident_memory();
    const double rss_before = kr::platform::resident_memory().now / 1024.0;
    const auto start = Clock::now();
    const auto path = kr::update::download_verified_update(endpoint, manifest, folder);
    const double download_s = seconds_since(start);
    const double peak = kr::platform::resident_memory().peak / 1024.0;

    std::string theirs, ours;
    const std::vector<double> openssl_s = openssl_seconds(kr::core::path_utf8(path), theirs);
    const std::vector<double> our_s = our_hash_seconds(path, ours);
    const double mib = static_cast<double>(bytes) / (1 << 20);
    auto speeds = [mib](const std::vector<double>& seconds) {
      std::vector<double> out;
      for (double s : seconds) out.push_back(mib / s);
      return out;
    };

    kr::bench::Report report;
    report.figure("download (verified, renamed)", {download_s}, "s");
    report.figure("download throughput", {mib / download_s}, "MiB/s");
    std::printf("resident memory: %.1f MB before, peak %.1f MB %s\n", rss_before / 1024.0, peak / 1024.0,
                peak_of_download ? "during the download" : "since the start");
    report.figure("resident memory growth", {(peak - rss_before) / 1024.0}, "MB", kr::bench::max_at_most(8));
    const auto ours_speed = speeds(our_s);
    report.figure("program's SHA-256, 16 KiB pieces", ours_speed, "MiB/s");
    if (!openssl_s.empty()) {
      const auto theirs_speed = speeds(openssl_s);
      report.figure("openssl dgst -sha256", theirs_speed, "MiB/s");
      // Best against best: the runs' spread is the machine's, not the digest's.
      const double best_ours = *std::max_element(ours_speed.begin(), ours_speed.end());
      const double best_theirs = *std::max_element(theirs_speed.begin(), theirs_speed.end());
      report.figure("program's SHA-256 / openssl's (best runs)", {100 * best_ours / best_theirs}, "%",
                    kr::bench::min_at_least(80));
    } else {
      std::printf("no openssl command here: the digest's speed is not compared\n");
      theirs = ours;
    }
    const bool agree = theirs == ours && ours == host.sha256();
    report.figure("digests that disagree", {agree ? 0.0 : 1.0}, "", kr::bench::max_at_most(0));
    if (keep) {
      std::cout << "kept: " << path << "\n";
    } else {
      std::filesystem::remove_all(folder);
    }
    return report.finish();
  } catch (const std::exception& e) {
    std::cerr << "kr_bench_update: " << e.what() << "\n";
    return 1;
  }
}
