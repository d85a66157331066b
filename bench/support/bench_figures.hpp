// A benchmark's figures, each printed with its spread (min / median / max over its samples), its goal and
// the verdict (✔ met, ✘ missed), and a closing line that counts the goals:
//
//   kr::bench::Report report;
//   report.figure("render + table fill", render_ms, "ms", kr::bench::max_at_most(50));
//   report.figure("starts per second", {rate}, "/s", kr::bench::min_at_least(5.5));
//   report.figure("decode", decode_ms, "ms");  // shown only, no goal
//   return report.finish();                    // 0 when every goal was met, else 1
//
// A goal names the statistic it judges: a bound on every sample is one on the max (or the min), a typical
// figure's is one on the median.
#pragma once

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kr::bench {

struct Spread {
  double min = 0, median = 0, max = 0;
  std::size_t samples = 0;
};

// The spread of `samples` (all zero when there are none).
inline Spread spread_of(std::vector<double> samples) {
  Spread s;
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  s.min = samples.front();
  s.median = samples.size() % 2 ? samples[samples.size() / 2]
                                : (samples[samples.size() / 2 - 1] + samples[samples.size() / 2]) / 2;
  s.max = samples.back();
  s.samples = samples.size();
  return s;
}

struct Goal {
  enum class Statistic { min, median, max } statistic;
  bool at_most;  // else at least
  double limit;

  double judged(const Spread& s) const {
    return statistic == Statistic::min ? s.min : statistic == Statistic::median ? s.median : s.max;
  }
  bool met(const Spread& s) const {
    return s.samples > 0 && (at_most ? judged(s) <= limit : judged(s) >= limit);
  }
};

inline Goal max_at_most(double limit) {
  return {Goal::Statistic::max, true, limit};
}
inline Goal median_at_most(double limit) {
  return {Goal::Statistic::median, true, limit};
}
inline Goal min_at_least(double limit) {
  return {Goal::Statistic::min, false, limit};
}
inline Goal median_at_least(double limit) {
  return {Goal::Statistic::median, false, limit};
}
inline Goal max_at_least(double limit) {
  return {Goal::Statistic::max, false, limit};
}
inline Goal min_at_most(double limit) {
  return {Goal::Statistic::min, true, limit};
}

class Report {
 public:
  // Prints one figure: "name  min … median … max … unit (n)  goal: max <= 50 ms  ✔". A single sample is
  // printed once, as its value. Returns whether the goal was met (true without a goal).
  bool figure(const std::string& name, const std::vector<double>& samples, const std::string& unit,
              std::optional<Goal> goal = std::nullopt) {
    const Spread s = spread_of(samples);
    std::string line;
    char text[160];
    std::snprintf(text, sizeof text, "%-44s ", name.c_str());
    line += text;
    if (s.samples == 1)
      std::snprintf(text, sizeof text, "%15svalue  %-10.5g %15s%-4s", "", s.median, "", unit.c_str());
    else
      std::snprintf(text, sizeof text, "min %-10.5g median %-10.5g max %-10.5g %-4s (%zu)", s.min, s.median,
                    s.max, unit.c_str(), s.samples);
    line += text;
    bool met = true;
    if (goal) {
      met = goal->met(s);
      static const char* const statistic[] = {"min", "median", "max"};
      const std::string judged = s.samples == 1 ? "" : std::string(statistic[int(goal->statistic)]) + " ";
      std::snprintf(text, sizeof text, "  goal: %s%s %g %s  %s", judged.c_str(),
                    goal->at_most ? "<=" : ">=", goal->limit, unit.c_str(), met ? "✔" : "✘");
      line += text;
      ++goals_;
      if (!met) ++missed_;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return met;
  }

  int goals() const { return goals_; }
  int missed() const { return missed_; }

  // Prints the closing line and returns the exit status: 0 when every goal was met, else 1.
  int finish() const {
    if (missed_ == 0)
      std::printf("all %d goals met ✔\n", goals_);
    else
      std::printf("%d of %d goals missed ✘\n", missed_, goals_);
    std::fflush(stdout);
    return missed_ == 0 ? 0 : 1;
  }

 private:
  int goals_ = 0, missed_ = 0;
};

}  // namespace kr::bench
