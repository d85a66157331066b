// Scripted sale histories for the sales-history window: items whose pages end at a set place, fail on a
// set page, or hold a fixture of mixed price keys, amounts and time forms; and a long generated history
// for the graph. The scripts live in the fake service (sales and one route), so every request of a test
// or of the demo sees them.
//
//   test::add_history_scripts(svc, now);
//   history of "hist_full": 2,400 sales, so a download makes exactly ten requests of 200
#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::test {

inline constexpr const char* HISTORY_FULL_ID = "hist_full";            // 2,400 sales: ten pages, no more
inline constexpr const char* HISTORY_137_ID = "hist_137";              // 137 sales: one page
inline constexpr const char* HISTORY_200_ID = "hist_200";              // 200 sales: a full page, then empty
inline constexpr const char* HISTORY_FAIL_DETAIL_ID = "hist_fail";     // page 3 fails: 502 with a detail
inline constexpr const char* HISTORY_FAIL_BARE_ID = "hist_fail_bare";  // page 3 fails: 502 without one
inline constexpr const char* HISTORY_MIXED_ID = "hist_mixed";          // mixed_sale_fixture
inline constexpr const char* HISTORY_FAIL_DETAIL = "Сервис истории перегружен";

// `count` sales one minute apart, the newest at `newest`, priced 1000 + i (ISO times, amount 1).
core::Json numbered_sales(std::size_t count, std::int64_t newest);

// Sales of mixed forms around `now` (epoch seconds), in this order:
//   a  price 1000, amount 2, ISO time 1 h ago                 -> unit 500
//   b  price "0" (a digit in quotes), buyoutPrice 900          -> left out
//   c  price 0, buyoutPrice "900", timestamp in ms, 2 days ago -> 900 (local time shown)
//   d  price "", finalPrice 700, date "Y-M-D H:MM" 5 days ago  -> 700
//   e  price 600, amount 2.5, 10 days ago                      -> 240, amount 2
//   f  price 800, amount -1                                    -> left out
//   g  price "nan"                                             -> left out
//   h  buyoutPrice "1 200", amount null, time "", timestamp in seconds 40 days ago -> 1200
//   i  price 3000, qlt 7, 1 day and 1 minute ago               -> quality "7", upgrade +0
//   j  price 5000, qlt "2", ptn "", 30 minutes ago             -> "Особый", +0
//   k  price 8000, qlt 5, ptn 7, soldAt 4 days ago             -> "Легендарный", +7
//   l  the text "not a sale"                                   -> left out
//   m  price 450, createdAt "1710439509" (ten digits as text)   -> shown as those digits, no time for a cut
//   n  price 350, no time                                      -> "—"
//   o  price "inf"                                             -> left out
core::Json mixed_sale_fixture(std::int64_t now);

// The demo catalogue's item with a long history (tools/game_data/demo_items.cpp), and its length.
inline constexpr const char* DEMO_LONG_HISTORY_ID = "blt6";
inline constexpr std::size_t DEMO_LONG_HISTORY_SALES = 2400;

// `count` sales spread evenly over `days` days up to `newest`, newest first, with a slow price swing.
core::Json long_sale_history(std::string_view item_id, std::size_t count, std::int64_t newest, int days);

// Sets the scripted items' sales and adds the route that fails their third pages.
void add_history_scripts(FakeService& service, std::int64_t now);

}  // namespace kr::test
