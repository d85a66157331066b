// The text of one Telegram message for a batch of deals (RadarDeal or GlobalDeal records, as JSON), plain
// text with no markup. Pure; built on the sender thread.
//
//   🔥 KOVRA AUCTION RADAR
//   Новых выгодных лотов: 1
//
//   🔥 X
//   Цена: 12 000 ₽
//   Медиана: 15 000 ₽
//   Дешевле рынка: 20.0%
//   Разница: +3 000 ₽
//   (empty line)
#pragma once

#include <string>
#include <vector>

#include "core/json.hpp"

namespace kr::notify {

// Deal blocks in one message; the rest are counted in a last line.
inline constexpr std::size_t TELEGRAM_DEALS_PER_MESSAGE = 20;

// The lines joined by "\n": header, count, empty line, a block per deal (the first 20), and
// "Ещё новых лотов: N" for the rest. Keys read: `name`/`item_name`/`id`, `qlt`, `ptn`,
// `cheapest`/`price`/`buyout`, `median`, `deviation`, `history_count`/`sales_count`. Throws core::Failure
// when the upgrade, the deviation, or the median and price of the difference cannot be read as numbers.
std::string telegram_deals_message(const std::vector<core::Json>& deals);

}  // namespace kr::notify
