// `kudlen --chart FILE.svg [--days N]`, and the chart under the page's status: the pet's health,
// weight and love over the last days, from the diary (one point at each game's end), and what a
// start on each of the next days would bring, from the status model's forecast; the deaths, the
// new pets, today and the day a start would find the pet dead marked; in the game's 16 colours.
// A plain SVG file, made from the status and the diary alone, so that the page makes the same.
#pragma once

#include <string>
#include <vector>

#include "status/diary.h"
#include "status/pet_status.h"

namespace kudlen::status {

inline constexpr int kChartDefaultDays = 30;
inline constexpr int kChartMaxDays = 3660;

// The chart of the `days` days up to today and the forecast after them. Each point is a circle
// with its figures as data (data-series "health", "weight" or "love", data-from "diary" or
// "forecast", data-at "YYYY-MM-DDTHH:MM:SS", data-value), and a title a viewer shows.
std::string ChartSvg(const PetStatus& status, const std::vector<DiaryEntry>& diary, int days);

}  // namespace kudlen::status
