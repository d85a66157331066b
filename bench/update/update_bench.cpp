// kr_bench_update: downloads an installer of N MB from the in-process fake update host with
// download_verified_update and prints the time, the throughput, the growth of resident memory (peak during
// the download over the resident size before it; the in-process server's buffers count too), and the speed
// of the program's streaming SHA-256 over the downloaded file against `sha256sum` on the same file.
//
//   kr_bench_update [--megabytes N] [--keep]
#ifdef _WIN32
#include <process.h>  // getpid
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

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
    "Targets: resident memory grows by less than 8 MB; hashing at no less than 80 % of sha256sum.\n";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds `sha256sum file` takes, best of three (the file is in the page cache after the first); 0 where
// there is no sha256sum (Windows).
double sha256sum_seconds(const std::string& file, std::string& digest) {
#ifdef _WIN32
  (void)file;
  (void)digest;
  return 0;
#else
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const std::string command = "sha256sum '" + file + "'";
    const auto start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run sha256sum");
    char buffer[128] = {};
    if (std::fgets(buffer, sizeof buffer, pipe)) digest = std::string(buffer, 64);
    ::pclose(pipe);
    best = std::min(best, seconds_since(start));
  }
  return best;
#endif
}

// Seconds the program's digest takes over the file read in the pieces libcurl hands over (16 KiB), best of 3.
double our_hash_seconds(const std::filesystem::path& file, std::string& digest) {
  double best = 1e9;
  std::vector<char> piece(16384);
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    std::ifstream in(file, std::ios::binary);
    kr::update::Sha256 sha;
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
      sha.update(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
    digest = sha.hex();
    best = std::min(best, seconds_since(start));
  }
  return best;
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
    const double sum_s = sha256sum_seconds(kr::core::path_utf8(path), theirs);
    const double our_s = our_hash_seconds(path, ours);
    const double mib = static_cast<double>(bytes) / (1 << 20);

    std::printf("download (verified, renamed): %.2f s, %.0f MiB/s\n", download_s, mib / download_s);
    std::printf("resident memory: %.1f MB before, peak %.1f MB %s, growth %.2f MB (target < 8 MB)\n",
                rss_before / 1024.0, peak / 1024.0, peak_of_download ? "during" : "since the start",
                (peak - rss_before) / 1024.0);
    if (sum_s > 0) {
      std::printf("sha256sum: %.3f s, %.0f MiB/s\n", sum_s, mib / sum_s);
      std::printf(
          "program's SHA-256 in 16 KiB pieces: %.3f s, %.0f MiB/s = %.0f %% of sha256sum (target >= 80 %%)\n",
          our_s, mib / our_s, 100.0 * sum_s / our_s);
    } else {
      std::printf("program's SHA-256 in 16 KiB pieces: %.3f s, %.0f MiB/s (no sha256sum here)\n", our_s,
                  mib / our_s);
      theirs = ours;
    }
    std::printf("digests agree: %s\n", theirs == ours && ours == host.sha256() ? "yes" : "NO");
    if (keep) {
      std::cout << "kept: " << path << "\n";
    } else {
      std::filesystem::remove_all(folder);
    }
  } catch (const std::exception& e) {
    std::cerr << "kr_bench_update: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
