#include "support/fake/auction_data.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/clock.hpp"

namespace kr::test {
namespace {

using core::Json;

// Deterministic on every platform: std::mt19937_64 is fully specified, the distributions below are our own.
class Dice {
 public:
  // Folds the text into a 64-bit seed, one byte at a time. The unsigned char keeps bytes above 127
  // from being sign-extended where char is signed, which would give other data there.
  explicit Dice(std::string_view seed_text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : seed_text) h = (h ^ c) * 1099511628211ull;
    rng_.seed(h);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, so the result never rounds up to 1.
  double unit() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }                  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }                 // [lo, hi)
  // Needs lo <= hi. whole(1, 3) with unit() at 0.5 gives 1 + 1 = 2; with lo == hi the result is
  // fixed but a draw is still used up.
  long whole(long lo, long hi) { return lo + static_cast<long>(unit() * (hi - lo + 1)); }  // [lo, hi]
  bool chance(double p) { return unit() < p; }
  // Roughly normal around 0 with the given spread (sum of three uniforms).
  double wobble(double spread) { return spread * (unit() + unit() + unit() - 1.5) / 0.866; }

 private:
  std::mt19937_64 rng_;
};

// Nearest multiple of a positive step, but never less than one step: with step 10, 1234 becomes
// 1230 and 3 becomes 10, not 0.
double round_to(double value, double step) {
  return std::max(step, std::round(value / step) * step);
}

struct Profile {
  double base = 0;     // per-piece price of an ordinary-quality piece
  long max_stack = 1;  // pieces per lot at most
  ItemKind kind = ItemKind::ordinary;
};

// Price multiplier of one piece; anything but an object counts as plain quality. For qlt 2 and ptn
// 5 it is 2.2 * 1.2 = 2.64.
double quality_factor(const Json& additional) {
  if (!additional.is_object()) return 1.0;
  const double qlt = additional.value("qlt", 0);
  const double ptn = additional.value("ptn", 0);
  return (1.0 + 0.6 * qlt) * (1.0 + 0.04 * ptn);
}

Json artefact_data(Dice& dice) {
  static constexpr double WEIGHTS[] = {0.35, 0.25, 0.18, 0.12, 0.07, 0.03};
  double r = dice.unit();
  int qlt = 0;
  while (qlt < 5 && r >= WEIGHTS[qlt]) r -= WEIGHTS[qlt++];
  Json add = Json::object();
  add["qlt"] = qlt;
  if (dice.chance(0.6)) add["ptn"] = dice.whole(1, 15);  // a missing ptn means upgrade level 0
  return add;
}

}  // namespace

std::string iso_utc(std::int64_t epoch_seconds) {
  const std::tm tm = core::utc_calendar(static_cast<std::time_t>(epoch_seconds));
  // The text takes 20 characters and a terminating zero.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Skips records without a price or with an amount of zero or less; a missing amount counts as one
// piece. An even count averages the middle two: 10, 20, 30, 40 gives 25.
double median_sale_price(const Json& sales) {
  std::vector<double> per_piece;
  for (const auto& s : sales) {
    if (!s.is_object() || !s.contains("price")) continue;
    const double amount = s.value("amount", 1.0);
    if (amount > 0) per_piece.push_back(s["price"].get<double>() / amount);
  }
  if (per_piece.empty()) return 0;
  std::sort(per_piece.begin(), per_piece.end());
  const std::size_t n = per_piece.size();
  return n % 2 ? per_piece[n / 2] : (per_piece[n / 2 - 1] + per_piece[n / 2]) / 2;
}

MarketData generate_market(std::string_view item_id, ItemKind kind, std::int64_t newest_sale) {
  Dice dice(item_id);
  Profile p;
  p.kind = kind;
  // Drawn evenly on a logarithmic scale, so cheap items are as common as dear ones: half of the
  // base prices fall below about 10950.
  p.base = round_to(std::exp(dice.between(std::log(300.0), std::log(400000.0))), 10);
  // Artefacts skip the chance() draw and are sold one at a time.
  p.max_stack = (kind == ItemKind::ordinary && dice.chance(0.3)) ? dice.whole(5, 100) : 1;

  MarketData data;
  // Sales: newest first, spread over about a week.
  const long sale_count = dice.whole(40, 420);
  // 168 sales, for example, lie 3600 seconds apart on average.
  const double mean_gap = 7.0 * 24 * 3600 / static_cast<double>(sale_count);
  double t = static_cast<double>(newest_sale);
  for (long i = 0; i < sale_count; ++i) {
    Json sale = Json::object();
    const long amount = dice.whole(1, p.max_stack);
    Json additional = kind == ItemKind::artefact ? artefact_data(dice) : Json();
    // The wobble stays within about 10.4 % either way, so the price remains positive.
    const double per_piece = p.base * quality_factor(additional) * (1.0 + dice.wobble(0.06));
    sale["amount"] = amount;
    sale["price"] = static_cast<std::int64_t>(round_to(per_piece * static_cast<double>(amount), 1));
    sale["time"] = iso_utc(static_cast<std::int64_t>(t));
    if (kind == ItemKind::artefact) sale["additional"] = additional;
    data.sales.push_back(std::move(sale));
    // unit() stays below 1, so the logarithm is finite and the gap is not negative; this keeps the
    // list newest first.
    t -= mean_gap * -std::log(1.0 - dice.unit());  // exponential gaps
  }

  // Lots: priced against the median of the sales (per quality for artefacts).
  const double median = median_sale_price(data.sales);
  const long lot_count = dice.whole(6, 40);
  // At most 3 of at least 6 lots are deals, so ordinary offers remain.
  const long deals = dice.whole(1, 3);
  for (long i = 0; i < lot_count; ++i) {
    Json lot = Json::object();
    Json additional = kind == ItemKind::artefact ? artefact_data(dice) : Json();
    double factor;
    if (i < deals)
      factor = dice.between(0.65, 0.80);  // a deal: 20-35 % below the median
    else if (dice.chance(0.7))
      factor = 1.0 + dice.wobble(0.05);  // around the median
    else
      factor = dice.between(1.10, 1.45);  // above it
    const long amount = dice.whole(1, p.max_stack);
    // A median over artefact sales would mix qualities, so an artefact lot starts from the same
    // base and quality formula as the sales.
    const double reference = kind == ItemKind::artefact ? p.base * quality_factor(additional) : median;
    const double per_piece = reference * factor;
    const auto buyout = static_cast<std::int64_t>(round_to(per_piece * static_cast<double>(amount), 1));
    const auto start =
        static_cast<std::int64_t>(round_to(static_cast<double>(buyout) * dice.between(0.5, 0.8), 1));
    lot["itemId"] = std::string(item_id);
    lot["amount"] = amount;
    lot["startPrice"] = start;
    // The max() keeps the range valid when start has reached the buyout: with both at 1 it is 1 to
    // 1 rather than 1 to 0.
    lot["currentPrice"] = dice.chance(0.5) ? 0 : dice.whole(start, std::max<std::int64_t>(start, buyout - 1));
    lot["buyoutPrice"] = buyout;
    // Starts lie before newest_sale and ends at least an hour after it, so each lot is open at
    // that moment.
    lot["startTime"] = iso_utc(newest_sale - dice.whole(600, 36 * 3600));
    lot["endTime"] = iso_utc(newest_sale + dice.whole(3600, 48 * 3600));
    if (kind == ItemKind::artefact) lot["additional"] = additional;
    data.lots.push_back(std::move(lot));
  }
  // Shuffle so the deals are not always first (answers are sorted on request).
  for (std::size_t i = data.lots.size(); i > 1; --i)
    std::swap(data.lots[i - 1], data.lots[static_cast<std::size_t>(dice.whole(0, static_cast<long>(i) - 1))]);
  return data;
}

}  // namespace kr::test
