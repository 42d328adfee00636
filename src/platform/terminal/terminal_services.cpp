/*
 * Runs the game on a terminal by sharing the work among three threads. Publish copies the screen
 * into a buffer under the mutex, SendFrames scales the latest copy down and writes only what
 * differs from the cells sent before, and ReadKeys turns input bytes into presses for the shared
 * keyboard. Pauses, key waits and tone switches take their moments from one timeline. OpenDisplay
 * sets the terminal up and starts both threads; Restore stops them and puts the terminal back, and
 * text written in between is held until then.
 */
#include "platform/terminal/terminal_services.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/environment.h"
#include "files/local_time.h"
#include "platform/terminal/terminal_keys.h"
#include "speaker/speaker_log.h"

namespace kudlen::terminal {
namespace {

// Into the terminal's other screen, the cursor hidden; and back, the colours reset.
constexpr std::string_view kEnter = "\033[?1049h\033[?25l\033[0m\033[2J";
constexpr std::string_view kLeave = "\033[0m\033[?25h\033[?1049l";

// A display frame: pictures between waits go out at most this often.
constexpr std::chrono::milliseconds kFrame{1000 / 60};

PauseTimeline::Moment MomentOf(TimePoint t) { return t.time_since_epoch(); }
TimePoint TimePointOf(PauseTimeline::Moment m) {
  return TimePoint(std::chrono::duration_cast<Clock::duration>(m));
}

// One write may take only part of the bytes, so the rest is offered again until none is left. A
// signal in the middle is no failure; any other error is, and so is a write that takes nothing.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

ColourMode ColoursFromEnvironment() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  const std::string no_color = variable("NO_COLOR"), term = variable("TERM"),
                    colorterm = variable("COLORTERM");
  // An empty NO_COLOR counts as unset. The order decides: TERM=xterm-256color with
  // COLORTERM=truecolor gives 24-bit colour, since COLORTERM is asked before the 256-colour name.
  if (!no_color.empty() || term == "vt100" || term == "vt220" || term.ends_with("-mono") ||
      term.ends_with("-m"))
    return ColourMode::kMonochrome;
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourMode::kTrueColour;
  if (term.find("256color") != std::string::npos) return ColourMode::k256;
  return ColourMode::kTrueColour;
}

TerminalServices::TerminalServices(TerminalOptions options)
    : options_(std::move(options)), start_(Now()), handed_(std::make_unique<Screen::Pixels>()) {}

TerminalServices::~TerminalServices() { Restore(); }

bool TerminalServices::OpenDisplay(const Screen& screen, const DisplayDriver& driver) {
  if (open_) return true;
  const char* term = std::getenv("TERM");
  if (!isatty(options_.input_fd) || !isatty(options_.output_fd)) {
    display_error_ = "the game's input and output are no terminal";
    return false;
  }
  if (term && std::string_view(term) == "dumb") {
    display_error_ = "the terminal (TERM=dumb) cannot place the cursor";
    return false;
  }
  if (tcgetattr(options_.input_fd, &saved_) != 0 || pipe(stop_pipe_) != 0) {
    display_error_ = std::string("cannot set the terminal up: ") + std::strerror(errno);
    return false;
  }
  termios raw = saved_;
  cfmakeraw(&raw);
  // A read returns as soon as one byte is there and has no timer of its own; the wait that tells a
  // lone Esc apart is the poll's in ReadKeys.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(options_.input_fd, TCSAFLUSH, &raw);
  WriteAll(options_.output_fd, kEnter);
  // Set before the threads start: the writer reads palette_ without the lock.
  screen_ = &screen;
  palette_ = driver.palette;
  open_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    // Makes the writer measure the terminal before it draws anything, as its placement starts out
    // empty.
    resized_ = true;
  }
  reader_ = std::thread([this] { ReadKeys(); });
  writer_ = std::thread([this] { SendFrames(); });
  timeline_.StartAt(MomentOf(Now()));
  return true;
}

void TerminalServices::Restore() {
  if (!open_) return;
  // Must come before open_ is cleared, or Publish would return at once.
  Publish(true);  // the screen as the game leaves it, as the PC's stayed after a stop
  open_ = false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_writer_.notify_all();
  // Joined before kLeave goes out, so that no picture bytes land on the terminal's normal screen.
  writer_.join();  // it sends the last picture first
  (void)!write(stop_pipe_[1], "x", 1);
  // The byte just put in the pipe ends the reader's poll, which may be waiting without a timeout.
  reader_.join();
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
  WriteAll(options_.output_fd, kLeave);
  // TCSAFLUSH also drops keys typed but not yet read, so they don't reach the shell. The held text
  // follows only now, when line ends work as usual again and the normal screen is back to keep it.
  tcsetattr(options_.input_fd, TCSAFLUSH, &saved_);
  screen_ = nullptr;
  if (!text_.empty()) WriteToStandardOutput(text_);
  text_.clear();
}

void TerminalServices::WriteText(std::string_view text) {
  if (open_) {
    text_ += text;
  } else {
    WriteToStandardOutput(text);
  }
}

void TerminalServices::Resized() {
  {
    std::lock_guard lock(mutex_);
    resized_ = true;
  }
  wake_writer_.notify_all();
}

void TerminalServices::Interrupt() {
  keys_.Interrupt();
  // Called here on the caller's thread, while ReadKeys calls the same listener on the reader's.
  if (options_.key_listener) options_.key_listener({KeyPress::kBreak});
}

// The screen goes to the writer whenever the game waits, and between waits at most once a frame.
void TerminalServices::Publish(bool waiting) {
  if (!open_ || screen_->generation() == published_) return;
  const TimePoint now = Now();
  // A picture held back is not marked as published, so the next call that may send takes it, or a
  // newer one. kFrame is 16 ms, as 1000 / 60 is a whole-number division.
  if (!waiting && now - last_publish_ < kFrame) return;
  {
    std::lock_guard lock(mutex_);
    *handed_ = screen_->pixels();
    handed_new_ = true;
  }
  published_ = screen_->generation();
  last_publish_ = now;
  wake_writer_.notify_all();
}

bool TerminalServices::Send(const std::string& bytes) {
  // Written without the lock, so that a slow link never makes Publish wait.
  if (WriteAll(options_.output_fd, bytes)) return true;
  std::lock_guard lock(mutex_);
  link_lost_ = true;
  return false;
}

void TerminalServices::SendFrames() {
  Screen::Pixels pixels{};
  Cells sent;
  Placement placement;
  for (;;) {
    bool stopping = false, resized = false, picture = false;
    int bells = 0;
    {
      std::unique_lock lock(mutex_);
      // The flags keep what happened while the writer was busy sending, so a notify that finds
      // nobody waiting loses nothing.
      wake_writer_.wait(lock, [this] { return stopping_ || handed_new_ || resized_ || bells_; });
      if (link_lost_) return;
      // Taken under the same lock as the picture, and acted on only after sending: the last
      // picture still goes out.
      stopping = stopping_;
      resized = std::exchange(resized_, false);
      bells = std::exchange(bells_, 0);
      if (handed_new_) {
        pixels = *handed_;
        handed_new_ = false;
        picture = true;
      }
    }
    if (resized) {
      winsize size{};
      // A terminal that gives no size is taken as 80 x 24.
      if (ioctl(options_.output_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        size.ws_col = 80;
        size.ws_row = 24;
      }
      placement = Place(size.ws_col, size.ws_row);
      // With no cells sent, Changes clears the screen and sends every cell; the pixels kept from
      // the last picture are drawn again even if the game has handed over no new one.
      sent.clear();
      picture = true;
    }
    // Tones that began while the writer was busy ring once: 3 bells give one byte.
    std::string bytes(size_t(std::min(bells, 1)), '\a');
    if (picture && placement.columns > 0) {
      Cells next = ScaleDown(pixels, palette_, placement);
      bytes += Changes(sent, next, placement, options_.colours);
      sent = std::move(next);
    }
    if (!bytes.empty() && !Send(bytes)) return;
    if (stopping) return;
  }
}

void TerminalServices::ReadKeys() {
  KeyReader reader;
  for (;;) {
    pollfd fds[2] = {{options_.input_fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // Waits without end unless the reader holds the start of a sequence; then 40 ms without a byte
    // gives 0, and Flush settles what is held.
    const int ready = poll(fds, 2, reader.pending() ? KeyReader::kEscapeWaitMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    // Asked before the input is read, so a stop wins over keys still waiting.
    if (fds[1].revents) return;
    std::vector<KeyPress> keys;
    if (ready == 0) {
      keys = reader.Flush();
    } else {
      char bytes[256];
      const ssize_t n = read(options_.input_fd, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // The terminal is gone (the link dropped): as a closed window.
        keys_.RequestClose();
        return;
      }
      keys = reader.Feed(std::string_view(bytes, size_t(n)));
    }
    for (const KeyPress& key : keys) {
      if (key.kind == KeyPress::kBreak) {
        keys_.Break();
      } else {
        keys_.Press(key.codes);
      }
      if (options_.key_listener) options_.key_listener(key);
    }
  }
}

uint8_t TerminalServices::WaitKey() {
  Publish(true);
  if (options_.tone_log) std::fflush(options_.tone_log);
  // Asked before the wait below, because the timeline is told whether the key was there already.
  const bool waiting = keys_.WaitForKeyUntil(Now());
  const uint8_t code = keys_.WaitKey();
  timeline_.KeyTaken(MomentOf(Now()), waiting);
  return code;
}

void TerminalServices::PauseMs(int ms) {
  // The deadline is fixed before the picture is handed over, so the time that takes comes out of
  // the pause and doesn't lengthen it.
  const TimePoint deadline = TimePointOf(timeline_.Pause(ms, MomentOf(Now())));
  Publish(true);
  keys_.PauseUntil(deadline);
}

void TerminalServices::Switch(int hertz) {
  const TimePoint at = TimePointOf(timeline_.Switch(MomentOf(Now())));
  if (options_.tone_log)
    WriteSpeakerSwitch(options_.tone_log, {MillisecondsBetween(start_, at), hertz});
  // 0 hertz is the speaker going off: it is logged but rings nothing.
  if (hertz && options_.bell && open_) {
    {
      std::lock_guard lock(mutex_);
      ++bells_;
    }
    wake_writer_.notify_all();
  }
}

void TerminalServices::ToneOn(int hertz) {
  Publish(false);
  Switch(hertz);
}

void TerminalServices::ToneOff() {
  Switch(0);
  Publish(false);
}

Date TerminalServices::ReadDate() { return LocalDate(); }

ClockTime TerminalServices::ReadClock() { return LocalClock(); }

std::optional<std::string> TerminalServices::EnvValue(std::string_view name) {
  return LookupEnv(name);
}

}  // namespace kudlen::terminal
