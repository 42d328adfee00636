#include "platform/web/web_services.h"

#include <algorithm>

#include "base/program_end.h"
#include "files/local_time.h"
#include "platform/changed_part.h"
#include "platform/web/browser.h"

namespace kudlen::web {

WebServices::WebServices(bool keep_speaker_log)
    : start_ms_(kudlen_web_now()),
      keep_log_(keep_speaker_log),
      rgba_(size_t(Screen::kWidth) * Screen::kHeight * 4),
      on_canvas_(size_t(Screen::kWidth) * Screen::kHeight) {}

bool WebServices::Key(const DomKey& key) {
  const KeyPress press = MapKey(key);
  if (press.kind == KeyPress::kBreak) keys_.Break();
  if (press.kind == KeyPress::kCodes) keys_.Press(press.codes);
  return press.kind != KeyPress::kNone;
}

bool WebServices::OpenDisplay(const Screen& screen, const DisplayDriver& driver) {
  if (display_open_) return true;
  screen_ = &screen;
  palette_ = driver.palette;
  shown_ = ~uint64_t(0);
  display_open_ = kudlen_web_open_display();
  timeline_.StartAt(MomentOfMs(kudlen_web_now()));
  return display_open_;
}

std::string WebServices::DisplayError() const {
  return display_open_ || !screen_ ? "" : "the page has no canvas to draw on";
}

void WebServices::CloseDisplay() {
  if (!display_open_) return;
  display_open_ = false;
  screen_ = nullptr;
  kudlen_web_speaker(kudlen_web_now(), 0);
  kudlen_web_close_display();
}

void WebServices::Show() {
  if (!display_open_ || screen_->generation() == shown_) return;
  // Only the part that changed within the rows drawn on since the last picture: the rest is on
  // the canvas already. The first picture goes whole.
  const Screen::Pixels& pixels = screen_->pixels();
  PictureRect part{0, 0, Screen::kWidth, Screen::kHeight};
  if (shown_ != ~uint64_t(0)) {
    const Screen::Rows band = screen_->ChangedSince(shown_);
    part = ChangedPart(on_canvas_.data(), pixels.data(), band.y0, band.y1);
  }
  shown_ = screen_->generation();
  if (part.empty()) return;
  for (int y = part.y0; y < part.y1; ++y) {
    const size_t from = size_t(y) * Screen::kWidth + size_t(part.x0);
    const size_t to = from + size_t(part.x1 - part.x0);
    std::copy(pixels.begin() + ptrdiff_t(from), pixels.begin() + ptrdiff_t(to),
              on_canvas_.begin() + ptrdiff_t(from));
    uint8_t* out = rgba_.data() + from * 4;
    for (size_t i = from; i < to; ++i) {
      const Rgb& rgb = palette_[pixels[i] & 15];
      *out++ = rgb.r;
      *out++ = rgb.g;
      *out++ = rgb.b;
      *out++ = 255;
    }
  }
  kudlen_web_show(rgba_.data(), part.x0, part.y0, part.x1, part.y1);
}

uint8_t WebServices::WaitKey() {
  Show();
  const bool waiting = keys_.Ready();
  while (!keys_.Ready()) kudlen_web_sleep(0, true);
  const uint8_t code = keys_.TakeKey();
  timeline_.KeyTaken(MomentOfMs(kudlen_web_now()), waiting);
  return code;
}

void WebServices::PauseMs(int ms) {
  // The deadline is fixed first, on the pauses' timeline (platform/pause_timeline.h), so that a run
  // of pauses keeps its pace although the browser wakes the page late now and then (and never
  // sooner than some milliseconds); the picture goes to the canvas inside the pause.
  const double deadline = MsOfMoment(timeline_.Pause(ms, MomentOfMs(kudlen_web_now())));
  Show();
  while (!keys_.close_requested() && kudlen_web_now() < deadline) kudlen_web_sleep(deadline, false);
  if (keys_.close_requested()) throw CloseRequested{};
}

void WebServices::Switch(int hertz) {
  const double at = MsOfMoment(timeline_.Switch(MomentOfMs(kudlen_web_now())));
  kudlen_web_speaker(at, hertz);
  if (keep_log_) log_.push_back({at - start_ms_, hertz});
}

void WebServices::ToneOn(int hertz) { Switch(hertz); }

void WebServices::ToneOff() { Switch(0); }

// The browser's local time, as the player's clock shows it.
Date WebServices::ReadDate() { return LocalDate(); }

ClockTime WebServices::ReadClock() { return LocalClock(); }

// A page has no environment: the save file is looked for in the game's own folder alone.
std::optional<std::string> WebServices::EnvValue(std::string_view) { return std::nullopt; }

}  // namespace kudlen::web
