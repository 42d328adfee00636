// The pet record: the whole state of the pet, 31 signed 16-bit slots numbered 1 to 31, exactly as
// the save file holds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kudlen {

// The six care actions, numbered in menu order.
enum class CareAction : int { kFeed = 1, kCure, kPlay, kSleep, kClean, kWash };
constexpr int kCareActionCount = 6;

// Why a life ended.
using DeathCause = int16_t;
constexpr DeathCause CauseHunger = 0;
constexpr DeathCause CauseIllness = 19;
constexpr DeathCause CauseNewYear = 365;
// A rule's outcome: no value while the pet lives on.
using LifeOutcome = std::optional<DeathCause>;

struct PetRecord {
  static constexpr int kSlots = 31;
  std::array<int16_t, kSlots> slots{};

  int16_t& Slot(int k) { return slots[k - 1]; }
  int16_t Slot(int k) const { return slots[k - 1]; }

  // The action log of action k: year, month and day of the last use, and the uses on that date.
  static constexpr int LogSlot(CareAction a, int field) { return 4 * int(a) - 3 + field; }
  int16_t& LogYear(CareAction a) { return Slot(LogSlot(a, 0)); }
  int16_t& LogMonth(CareAction a) { return Slot(LogSlot(a, 1)); }
  int16_t& LogDay(CareAction a) { return Slot(LogSlot(a, 2)); }
  int16_t& LogCount(CareAction a) { return Slot(LogSlot(a, 3)); }

  int16_t& Love() { return Slot(25); }
  int16_t& Health() { return Slot(26); }
  int16_t& Weight() { return Slot(27); }
  int16_t& Age() { return Slot(28); }
  int16_t& ReckonYear() { return Slot(29); }
  int16_t& ReckonMonth() { return Slot(30); }
  int16_t& ReckonDay() { return Slot(31); }
  int16_t Love() const { return Slot(25); }
  int16_t Health() const { return Slot(26); }
  int16_t Weight() const { return Slot(27); }
  int16_t Age() const { return Slot(28); }

  bool operator==(const PetRecord&) const = default;
};

// The save file's form of the record: the 31 slots in slot order, two bytes each, low byte
// first, no header.
inline constexpr size_t kSaveFileBytes = 2 * PetRecord::kSlots;

// The record the first kSaveFileBytes of `bytes` hold, as a load reads it. For readers of a
// save file's bytes outside the game's own load (the status report, the browser's upload).
inline PetRecord PetRecordFromBytes(std::span<const uint8_t, kSaveFileBytes> bytes) {
  PetRecord record;
  for (int k = 1; k <= PetRecord::kSlots; ++k)
    record.Slot(k) = int16_t(uint16_t(bytes[2 * (k - 1)] | bytes[2 * (k - 1) + 1] << 8));
  return record;
}

// Keeps the low 16 bits of a sum, as a slot stores it.
constexpr int16_t Low16(long value) { return int16_t(uint16_t(uint32_t(value) & 0xFFFF)); }

}  // namespace kudlen
