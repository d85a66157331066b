// kr_fake_service: the local fake of the maker's server for the demo. Serves the auction proxy, the
// Telegram relay (unlinked until a code is made, then linked a few checks later; messages sent are printed
// on standard error) and the update host (a newer version and its installer) over HTTPS on 127.0.0.1 with a
// test CA made at start, writes that CA for the program to trust, prints "ready" and runs until it is
// stopped (Ctrl+C or SIGTERM).
//
//   kr_fake_service --port 8443 --ca-out /tmp/kovra-demo-ca.pem --catalogue items_cache.json
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "demo_catalogue.hpp"
#include "demo_routes.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/history_scripts.hpp"

namespace {

const char* const USAGE =
    "usage: kr_fake_service [--port N] [--ca-out FILE] [--catalogue ITEMS_CACHE_OR_FOLDER]\n"
    "  --port N        port on 127.0.0.1 (default 8443; 0 picks a free one)\n"
    "  --ca-out FILE   write the test CA certificate (PEM) there, for the program to trust\n"
    "  --catalogue P   items_cache.json or a game-data folder: only its items have data\n";

struct Args {
  int port = 8443;
  std::optional<std::string> ca_out;
  std::optional<std::string> catalogue;
};

std::optional<Args> parse_args(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h" || i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (a == "--port") {
      try {
        std::size_t used = 0;
        args.port = std::stoi(value, &used);
        if (used != value.size() || args.port < 0 || args.port > 65535) return std::nullopt;
      } catch (const std::exception&) {
        return std::nullopt;
      }
    } else if (a == "--ca-out") {
      args.ca_out = value;
    } else if (a == "--catalogue") {
      args.catalogue = value;
    } else {
      return std::nullopt;
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = parse_args(argc, argv);
  if (!args) {
    std::cerr << USAGE;
    return 2;
  }
  // Wait for the stop signals on this thread; the server's threads inherit the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    kr::test::FakeServiceOptions options;
    options.port = args->port;
    options.max_records = 10000;
    if (args->catalogue) {
      const kr::demo::DemoCatalogue catalogue = kr::demo::load_demo_catalogue(*args->catalogue);
      options.items = catalogue.items;
      options.artefacts = catalogue.artefacts;
      std::cerr << "catalogue: " << catalogue.items.size() << " items, " << catalogue.artefacts.size()
                << " artefacts\n";
    }
    kr::test::FakeService service(options);
    const auto relay = kr::demo::add_demo_routes(service);
    // One item with a long sales history, so the sales-history graph thins its 2,000 points.
    service.set_sales(
        kr::test::DEMO_LONG_HISTORY_ID,
        kr::test::long_sale_history(kr::test::DEMO_LONG_HISTORY_ID, kr::test::DEMO_LONG_HISTORY_SALES,
                                    static_cast<std::int64_t>(std::time(nullptr)), 60));
    if (args->ca_out) {
      std::ofstream out(*args->ca_out, std::ios::binary | std::ios::trunc);
      out << service.ca_pem();
      if (!out.flush()) throw std::runtime_error("cannot write " + *args->ca_out);
    }
    std::cerr << "serving " << service.base_url() << "/stalzone/proxy\n";
    std::cout << "ready" << std::endl;

    int received = 0;
    sigwait(&stop_signals, &received);
    std::cerr << "stopping (" << service.request_count() << " requests served)\n";
  } catch (const std::exception& e) {
    std::cerr << "kr_fake_service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
