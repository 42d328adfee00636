// The game on a terminal (over SSH, on a console): the platform services of kudlen-terminal. The
// picture goes out in half blocks (half_blocks.h), the keys come in raw mode (terminal_keys.h),
// and the speaker is the terminal's bell where asked, else silent; its switches are logged as in
// every front end. Pauses and switches keep the pauses' timeline on the monotonic clock.
//
// Threads: the game's thread makes every Services call; a reader thread takes the terminal's
// bytes as they come, so keys fill the buffer while the game pauses; a writer thread sends the
// pictures, so that a slow link never holds the game: while it is still sending one picture, the
// game's newer ones replace each other and only the latest is sent (frames are dropped, never
// time). Only the cells that changed since the picture sent last go out.
#pragma once

#include <termios.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "keyboard/key_press.h"
#include "platform/monotonic_clock.h"
#include "platform/pause_timeline.h"
#include "platform/services.h"
#include "platform/shared_keyboard.h"
#include "platform/terminal/half_blocks.h"
#include "screen/screen.h"

namespace kudlen::terminal {

struct TerminalOptions {
  ColourMode colours = ColourMode::kTrueColour;
  bool bell = false;  // the terminal's bell at each tone's start
  // Where the speaker log goes, or nullptr: a stream the caller opened and completes.
  std::FILE* tone_log = nullptr;
  // Told of every key and break pressed into the keyboard buffer, on the reader's thread.
  std::function<void(const KeyPress& key)> key_listener;
  int input_fd = 0, output_fd = 1;
};

// The colours the terminal says it shows: none with NO_COLOR set or a TERM without colour, 256
// where TERM says 256 and COLORTERM says nothing of 24-bit, else 24-bit.
ColourMode ColoursFromEnvironment();

class TerminalServices final : public Services {
 public:
  explicit TerminalServices(TerminalOptions options);
  ~TerminalServices() override;

  // From a signal's thread: the terminal's size changed; a hang-up or SIGTERM (a close, as a
  // closed window: the game leaves keeping the pet); SIGINT (a break that ends a pause too).
  void Resized();
  void Terminate() { keys_.RequestClose(); }
  void Interrupt();
  // The terminal as it was before OpenDisplay, and the game's text written on it; the display's
  // own end, and the program's on every way out (the destructor does it too). Idempotent.
  void Restore();

  bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) override;
  std::string DisplayError() const override { return display_error_; }
  void CloseDisplay() override { Restore(); }
  uint8_t WaitKey() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void PauseMs(int ms) override;
  Date ReadDate() override;
  ClockTime ReadClock() override;
  std::optional<std::string> EnvValue(std::string_view name) override;
  void WriteText(std::string_view text) override;

 private:
  void Publish(bool waiting);
  void Switch(int hertz);
  void ReadKeys();    // the reader thread
  void SendFrames();  // the writer thread
  bool Send(const std::string& bytes);

  const TerminalOptions options_;
  const TimePoint start_;
  SharedKeyboard keys_;
  PauseTimeline timeline_;

  // The game's thread.
  const Screen* screen_ = nullptr;
  bool open_ = false;
  std::string display_error_;
  std::array<Rgb, 16> palette_{};
  uint64_t published_ = ~uint64_t(0);
  TimePoint last_publish_{};
  std::string text_;  // the game's text, for the terminal once restored
  termios saved_{};
  int stop_pipe_[2] = {-1, -1};  // wakes the reader to stop
  std::thread reader_, writer_;

  // Between the game's thread, the writer and the signals.
  std::mutex mutex_;
  std::condition_variable wake_writer_;
  std::unique_ptr<Screen::Pixels> handed_;  // the latest picture handed over
  bool handed_new_ = false;
  bool resized_ = true;
  int bells_ = 0;
  bool stopping_ = false;
  bool link_lost_ = false;  // a write failed: the terminal is gone (a hang-up)
};

}  // namespace kudlen::terminal
