// Scripted markets for radar tests: per item, lots and sales of the fake service that give a discount
// deal, a personal-limit deal, both, none, lots without sales, or a failing item. Sales are 900, 1000 and
// 1100 per unit (median 1000) wherever there are sales.
//
//   script_radar_market(svc, "a1", RadarMarket::discount);  // cheapest 800: -20 %
//   script_radar_market(svc, "b2", RadarMarket::failing);   // every lots request: HTTP 502
#pragma once

#include <string>

#include "support/fake/fake_service.hpp"

namespace kr::test {

enum class RadarMarket {
  discount,  // one lot of 1 at 800: -20 %, no limit reached below 800
  limit,     // a lot of 3 at 950 each (2850): -5 %, a deal only for a limit of 950 or more
  both,      // a lot of 3 at 700 each (2100): -30 %, and a deal for a limit of 700 or more
  none,      // cheapest 990: -1 %
  no_sales,  // one lot at 600 and no sales: no median, so a deal only by a limit of 600 or more
  failing,   // every lots request answers HTTP 502 without detail ("Proxy HTTP 502")
};

inline constexpr double RADAR_MEDIAN = 1000;

void script_radar_market(FakeService& service, const std::string& item_id, RadarMarket market);

}  // namespace kr::test
