// The one shape of a result that can fail outside the game: a value, or the reason it could not be
// had, in a few words for the player ("cannot write game.txt: No such file or directory"). The
// game itself fails only by ending the program (program_end.h); everything around it (options,
// the files it reads and the outputs it writes, the game folder and its lock, recordings,
// screenshots, the status report, the backends' opening) gives a Result instead of throwing, and
// its caller decides what the failure means.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kudlen {

// Why something failed.
struct Failure {
  std::string reason;
};

template <typename T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : reason_(std::move(failure.reason)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why it failed; only when !ok().
  const std::string& reason() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

// A result with nothing to give but success: Result<>{} succeeds.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};

}  // namespace kudlen
