// What the main window is given at construction: the folders and data-file paths (AppPaths), the service
// address, the support link and the certificate-authority bundle. The executable fills it from the real
// places and install.ini; tests fill it with a temporary data folder and the fake service.
#pragma once

#include <string>

#include "app/paths.hpp"

namespace kr::app {

struct WindowSetup : AppPaths {     // app_data_dir exists
  std::string service_base_url;     // "https://host[:port]", no trailing slash
  std::string support_contact_url;  // opened by the support button
  std::string ca_pem;               // the trusted roots, PEM text read once at start
};

}  // namespace kr::app
