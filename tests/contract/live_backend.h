// What the harnesses of the backends that run on real time share (the window's and the
// terminal's): a key handed to the backend is the backend's once its key listener has heard of it;
// keys and closes asked for later come from threads of the harness's own; the clock is the
// monotonic one the backends pause by. Each harness gives how a key reaches its backend (an SDL
// event, a terminal's bytes) and its speaker log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "contract/services_contract.h"
#include "keyboard/key_press.h"
#include "platform/monotonic_clock.h"

namespace kudlen::contract {

// `LiveServices` has Terminate(), the close the player asks for from outside the game.
template <class LiveServices>
class LiveBackend : public Backend {
 public:
  ~LiveBackend() override { JoinThreads(); }

  void Attach(LiveServices& io) { io_ = &io; }

  // The harness's own threads (a key pressed later, a close asked later) done, before the
  // services they call are gone.
  void JoinThreads() {
    if (later_.joinable()) later_.join();
    if (closer_.joinable()) closer_.join();
  }

  Services& io() override { return *io_; }
  void PressLater(KeyCodes key, int ms) override {
    if (later_.joinable()) later_.join();
    later_ = std::thread([this, key, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      Press(key);
    });
  }
  double LastPressMs() override {
    if (later_.joinable()) later_.join();
    std::lock_guard lock(mutex_);
    return last_press_ms_;
  }
  void RequestClose() override { io_->Terminate(); }
  void RequestCloseLater(int ms) override {
    if (closer_.joinable()) closer_.join();
    closer_ = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      io_->Terminate();
    });
  }
  void Busy(int ms) override {
    const TimePoint until = Now() + std::chrono::milliseconds(ms);
    while (Now() < until) {
    }
  }
  double NowMs() override { return MillisecondsBetween(TimePoint{}, Now()); }

 protected:
  // The key listener the backend's options take: it counts the keys the backend has taken.
  std::function<void(const KeyPress&)> KeyListener() {
    return [this](const KeyPress&) {
      {
        std::lock_guard lock(mutex_);
        ++taken_;
      }
      taken_changed_.notify_all();
    };
  }
  // `send()` hands one key to the backend; back once the backend has taken it.
  void SendAndWait(const std::function<void()>& send) {
    std::unique_lock lock(mutex_);
    const int wanted = taken_ + 1;
    last_press_ms_ = NowMs();
    lock.unlock();
    send();
    lock.lock();
    taken_changed_.wait(lock, [&] { return taken_ >= wanted; });
  }

  LiveServices* io_ = nullptr;

 private:
  std::mutex mutex_;
  std::condition_variable taken_changed_;
  int taken_ = 0;
  double last_press_ms_ = 0;
  std::thread later_;
  std::thread closer_;
};

}  // namespace kudlen::contract
