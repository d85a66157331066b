/*
 * Gives one item a small set of lots and sales in the fake service, chosen so that the cheapest
 * unit price stands at a known distance from the median sale. Both lists are replaced on each
 * call.
 */
#include "support/fake/radar_markets.hpp"

namespace kr::test {

namespace {

using core::Json;

// buyout is the price of the whole lot: 2850 for 3 pieces means 950 each.
Json lot(double buyout, int amount = 1) {
  return Json{{"buyoutPrice", buyout}, {"amount", amount}, {"startPrice", buyout / 2}, {"currentPrice", 0}};
}

Json median_sales() {
  return Json::array({Json{{"price", 900}, {"amount", 1}, {"time", "2024-05-01T12:00:00Z"}},
                      Json{{"price", 2000}, {"amount", 2}, {"time", "2024-05-01T11:00:00Z"}},
                      Json{{"price", 1100}, {"amount", 1}, {"time", "2024-05-01T10:00:00Z"}}});
}

}  // namespace

void script_radar_market(FakeService& service, const std::string& item_id, RadarMarket market) {
  Json lots = Json::array();
  Json sales = median_sales();
  switch (market) {
    case RadarMarket::discount:
      lots = Json::array({lot(800), lot(1050)});
      break;
    case RadarMarket::limit:
      lots = Json::array({lot(2850, 3), lot(1100)});
      break;
    case RadarMarket::both:
      lots = Json::array({lot(2100, 3), lot(1200)});
      break;
    case RadarMarket::none:
      lots = Json::array({lot(990), lot(1200)});
      break;
    case RadarMarket::no_sales:
      lots = Json::array({lot(600)});
      sales = Json::array();
      break;
    case RadarMarket::failing:
      // This fault stays when the item is later given another market, until it is removed or
      // cleared.
      service.set_standing_fault("/RU/auction/" + item_id + "/lots", Fault::status(502));
      break;
  }
  service.set_lots(item_id, std::move(lots));
  service.set_sales(item_id, std::move(sales));
}

}  // namespace kr::test
