/*
 * Draws the pet's health, weight and love over time as one SVG text, from the games in the diary
 * and the forecast of a start now and on later days. ChartSvg first gathers the diary's points and
 * settles the end of the time axis, which Chart needs to turn moments and values into pixels. The
 * elements are then appended in painting order, background, legend, grid, marks, lines and
 * circles, so that later ones lie over earlier ones.
 */
#include "status/chart.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "screen/ega_palette.h"
#include "status/status_report.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

// The picture: 640 x 400, the plot inside the margins; values 0 to 100 upwards.
constexpr int kWidth = 640, kHeight = 400;
constexpr double kLeft = 48, kRight = 624, kTop = 56, kBottom = 340;
// Counted without the start now, so up to 15 starts are shown.
constexpr int kForecastShown = 14;  // days ahead at most

// The game's colours by number.
enum Colour {
  kBlack = 0,
  kRed = 4,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15
};

std::string Hex(int colour) {
  const Rgb& c = kEgaPalette[colour];
  return Printf("#%02x%02x%02x", c.r, c.g, c.b);
}

// Days since the epoch, with the time of day as a fraction.
double Moment(const Date& d, const ClockTime& t) {
  using namespace std::chrono;
  // The date is counted as it stands, with no time zone, so midnights are whole numbers exactly 1
  // apart: 2 January 1970 at 06:00 gives 1.25.
  const sys_days day = sys_days(
      year_month_day(year(d.year), month(unsigned(d.month)), std::chrono::day(unsigned(d.day))));
  return static_cast<double>(day.time_since_epoch().count()) +
         (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

std::string At(const Date& d, const ClockTime& t) {
  return Printf("%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                t.second);
}

// Makes text fit for SVG content; `&` is replaced character by character, so an entity just
// written is not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

struct Series {
  const char* name;   // "health"
  const char* label;  // "health %"
  int colour;
};
// The order must match Point::values, as one index `k` picks both the series and its value.
constexpr Series kSeries[] = {{"health", "health %", kLightGreen},
                              {"weight", "weight kg", kYellow},
                              {"love", "love %", kLightMagenta}};

struct Point {
  Date date;
  ClockTime time;
  int values[3];  // health, weight, love
  bool forecast;
  bool starts_line;  // after a death or a new pet: not joined to the point before
};

// Maps moments to x and values to y within the plot; `to` must be later than `from`, or X divides
// by zero or runs backwards.
class Chart {
 public:
  Chart(double from, double to) : from_(from), to_(to) {}
  double X(double moment) const {
    return kLeft + (moment - from_) / (to_ - from_) * (kRight - kLeft);
  }
  // SVG's y grows downwards, so a value is taken off the bottom: 50 gives 340 - 0.5 * 284 = 198.
  // Values outside 0 to 100 are drawn on the plot's edge.
  static double Y(int value) {
    return kBottom - std::clamp(value, 0, 100) / 100.0 * (kBottom - kTop);
  }
  bool Shows(double moment) const { return moment >= from_ && moment <= to_; }

 private:
  double from_, to_;
};

void Text(std::string* svg, double x, double y, int colour, const std::string& text,
          const char* anchor = "start") {
  *svg += Printf("<text x=\"%.1f\" y=\"%.1f\" fill=\"%s\" text-anchor=\"%s\">", x, y,
                 Hex(colour).c_str(), anchor) +
          Escaped(text) + "</text>\n";
}

// A mark across the plot at `x`: a death, a new pet, today.
// Its label beside it, on its row of labels, to the left where the right edge is near.
void Mark(std::string* svg, double x, int colour, int label_colour, const std::string& label,
          int row, const char* kind) {
  *svg += Printf(
      "<line class=\"mark %s\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" "
      "stroke-dasharray=\"4 3\"/>\n",
      kind, x, kTop, x, kBottom, Hex(colour).c_str());
  // The width is estimated at 7 pixels a character: "today" takes 35, so it goes to the left of
  // its mark once x is past 589.
  const bool left = x + 7.0 * static_cast<double>(label.size()) > kRight;
  Text(svg, left ? x - 3 : x + 3, kTop + 12 + 13 * row, label_colour, label,
       left ? "end" : "start");
}

}  // namespace

// `days` counts today and must be at least 1. Diary entries are joined in the order they are
// given.
std::string ChartSvg(const PetStatus& s, const std::vector<DiaryEntry>& diary, int days) {
  const double now = Moment(s.today, s.now);
  // Midnight of the first day shown: with 7 days, the one six days before today.
  const double first = Moment(DaysAfter(s.today, 1 - days), {0, 0, 0, 0});
  // The forecast: a start now, then on each next day at the same time, up to its first death.
  std::vector<Point> points;
  // Whether the next diary point continues the line of the one before. An entry outside the window
  // breaks the line, so that no line bridges the gap.
  bool joined = false;
  for (const DiaryEntry& e : diary) {
    const double at = Moment(e.date, e.time);
    if (at < first || at > now) {
      joined = false;
      continue;
    }
    // An entry without a pet has no values to draw and leaves `joined` as it was.
    if (!e.had_pet) continue;
    points.push_back(
        {e.date, e.time, {e.health, e.weight, e.love}, false, !joined || e.new_pets > 0});
    joined = e.how != GameEnding::kDied;
  }
  std::vector<const StartForecast*> ahead;
  if (s.saved) {
    ahead.push_back(&s.start_now);
    // The start now is already in the list, hence `<=`: 14 later starts still fit after it.
    for (const StartForecast& f : s.later)
      if (int(ahead.size()) <= kForecastShown) ahead.push_back(&f);
  }
  const StartForecast* death = s.saved ? s.DeathStart() : nullptr;
  // Leaves at least a day to the right of today even when there is no forecast, which also keeps
  // the axis from having no length.
  double last = now + 1;
  for (const StartForecast* f : ahead) last = std::max(last, Moment(f->date, s.now));
  // Rounded up to a midnight, so that the axis ends on a day's boundary as it begins on one.
  const Chart chart(first, std::ceil(last));

  std::string svg = Printf(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d "
      "%d\" font-family=\"monospace\" font-size=\"11\">\n",
      kWidth, kHeight, kWidth, kHeight);
  svg += "<title>Kudlen: health, weight and love over the days</title>\n";
  svg += Printf("<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", kWidth, kHeight,
                Hex(kBlack).c_str());
  Text(&svg, kLeft, 20, kWhite,
       Printf("Kudlen: the last %d day(s) from the diary, and a start on the days ahead", days));
  double legend = kLeft;
  for (const Series& series : kSeries) {
    svg += Printf("<rect x=\"%.1f\" y=\"30\" width=\"10\" height=\"10\" fill=\"%s\"/>\n", legend,
                  Hex(series.colour).c_str());
    Text(&svg, legend + 14, 39, series.colour, series.label);
    legend += 100;
  }
  Text(&svg, legend, 39, kLightGrey, "solid: games played; dashed: a start then");
  // The grid: every 25 of the values, and the days.
  for (int v = 0; v <= 100; v += 25) {
    svg += Printf("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"/>\n", kLeft,
                  Chart::Y(v), kRight, Chart::Y(v), Hex(kDarkGrey).c_str());
    Text(&svg, kLeft - 6, Chart::Y(v) + 4, kLightGrey, std::to_string(v), "end");
  }
  // Both ends are whole days, so the difference is a whole number.
  const int day_count = int(std::lround(std::ceil(last) - first));
  // Thins out the dates on a long axis: 21 days give a step of 2 and 11 labels, for days 0 to 20.
  const int step = std::max(1, day_count / 10);
  for (int n = 0; n <= day_count; n += step) {
    const Date d = DaysAfter(DaysAfter(s.today, 1 - days), n);
    const double x = chart.X(Moment(d, {0, 0, 0, 0}));
    svg += Printf("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"/>\n", x,
                  kBottom, x, kBottom + 4, Hex(kDarkGrey).c_str());
    Text(&svg, x, kBottom + 16, kLightGrey, Printf("%02d-%02d", d.month, d.day), "middle");
  }
  // The marks: each death and new pet of the diary, today, the day a start finds the pet dead.
  // Labels take turns on two rows, in the diary's order.
  int row = 0;
  for (const DiaryEntry& e : diary) {
    const double at = Moment(e.date, e.time);
    if (at < first || at > now) continue;
    // An entry with both a death and a new pet gets two marks at the same x; as `row` moves on
    // with each mark, their labels fall on different rows.
    if (e.how == GameEnding::kDied)
      Mark(&svg, chart.X(at), kRed, kLightRed,
           std::string("died (") + (e.cause ? CauseName(*e.cause) : "?") + ")", row++ % 2, "death");
    if (e.new_pets > 0)
      Mark(&svg, chart.X(at), kLightCyan, kLightCyan, "new pet", row++ % 2, "new-pet");
  }
  // Rows 2 and 3 are kept for today and the forecast death, below the two rows the diary's labels
  // use.
  Mark(&svg, chart.X(now), kWhite, kWhite, "today", 2, "today");
  // The forecast is cut at 14 days but the death is looked up apart from it, so it can lie beyond
  // the axis and is then not drawn.
  if (death && chart.Shows(Moment(death->date, s.now)))
    Mark(&svg, chart.X(Moment(death->date, s.now)), kLightRed, kLightRed,
         std::string("a start finds him dead (") + CauseName(*death->outcome) + ")", 3,
         "death-day");
  if (!s.saved) Text(&svg, kRight, kBottom + 34, kLightGrey, s.why_none, "end");
  // The forecast's points: a start on each day that lives.
  for (const StartForecast* f : ahead) {
    // A start that finds the pet dead gets no point; its mark above stands for it.
    if (f->outcome) continue;
    points.push_back({f->date,
                      s.now,
                      {f->record.Health(), f->record.Weight(), f->record.Love()},
                      true,
                      f == &s.start_now});
  }
  // The lines, the games played solid and the forecast dashed, then the points over them.
  for (int k = 0; k < 3; ++k) {
    // Indexed by Point::forecast: 0 for the games played, 1 for the forecast, as each needs its
    // own stroke style.
    std::string path[2];
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      // A path must open with a move, so the first forecast point starts with "M" even where it
      // follows a diary point.
      const bool move = i == 0 || p.starts_line || p.forecast != points[i - 1].forecast;
      path[p.forecast] += Printf("%s%.1f %.1f ", move ? "M" : "L", chart.X(Moment(p.date, p.time)),
                                 Chart::Y(p.values[k]));
    }
    // A path of a single point is only a move and draws no line; the circle below still shows that
    // point.
    for (int forecast = 0; forecast < 2; ++forecast)
      if (!path[forecast].empty())
        svg += Printf(
            "<path class=\"%s\" d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"%s/>\n",
            kSeries[k].name, path[forecast].c_str(), Hex(kSeries[k].colour).c_str(),
            forecast ? " stroke-dasharray=\"6 4\"" : "");
  }
  // A loop of its own, after the lines of all three series, so that no line covers another series'
  // circles.
  for (int k = 0; k < 3; ++k) {
    for (const Point& p : points) {
      const std::string at = At(p.date, p.time);
      // `data-value` and the title carry the value as it is, while the circle's height is held to
      // 0 to 100.
      svg += Printf(
          "<circle data-series=\"%s\" data-from=\"%s\" data-at=\"%s\" data-value=\"%d\" "
          "cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"%s\"%s><title>%s %s: %s %d</title></circle>\n",
          kSeries[k].name, p.forecast ? "forecast" : "diary", at.c_str(), p.values[k],
          chart.X(Moment(p.date, p.time)), Chart::Y(p.values[k]), Hex(kSeries[k].colour).c_str(),
          p.forecast ? " fill-opacity=\"0.5\"" : "", p.forecast ? "a start on" : "a game ending",
          at.c_str(), kSeries[k].name, p.values[k]);
    }
  }
  return svg + "</svg>\n";
}

}  // namespace kudlen::status
