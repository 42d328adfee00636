// Fuzzing the pet's numbers: arbitrary save bytes, dates, hours and runs of care actions through
// the load, the reckoning of the days and the care rules, with what must hold after each step.
//
// Input: one byte, the save's length (mod 71, so that short files come up often); that many save
// bytes; then the date of the start (two bytes of year offset, month, day); then steps of three
// bytes each: the care action, the hour, and the days the calendar moves on before it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "care/care_rules.h"
#include "pet/absence_reckoning.h"
#include "pet/save_file.h"

namespace kudlen {
namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// The calendar moved on by `days`, months of the real calendar's lengths.
Date Later(Date d, int days) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  while (days-- > 0) {
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    const int length = kLengths[d.month - 1] + (d.month == 2 && leap);
    if (++d.day > length) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  return d;
}

// A life ended by the reckoning: exactly by the rules' reasons.
void CheckReckoning(const PetRecord& before, const PetRecord& after, LifeOutcome outcome,
                    const Date& today) {
  if (before.Slot(29) != today.year) {
    Check(outcome == CauseNewYear, "a change of year ends the life");
    return;
  }
  Check(outcome != CauseNewYear, "no change of year, no new-year death");
  const int16_t gained = Low16(after.Age() - before.Age());
  if (!outcome) {
    Check(gained <= 7, "more than seven days away starve the pet");
    Check(after.Love() >= 0, "love at least 0 after the reckoning");
    Check(after.Health() >= 1 && after.Weight() >= 1, "a living pet has health and weight");
  } else if (*outcome == CauseIllness) {
    Check(after.Health() <= 0, "illness only without health");
  } else {
    Check(*outcome == CauseHunger, "the reckoning ends a life only by its three causes");
    Check(gained > 7 || after.Weight() <= 0, "hunger only without weight or after a week away");
  }
}

void CheckCare(const PetRecord& before, const PetRecord& after, LifeOutcome outcome) {
  Check(after.Love() >= 0 && after.Love() <= 100, "love 0 to 100 after a care rule");
  Check(after.Health() <= 100, "health at most 100 after a care rule");
  Check((outcome == CauseIllness) == (after.Health() <= 0), "illness exactly without health");
  if (outcome == CauseHunger) Check(after.Weight() <= 0, "hunger only without weight");
  Check(!outcome || *outcome == CauseIllness || *outcome == CauseHunger,
        "a care rule ends a life only by illness or hunger");
  if (!outcome) Check(after.Weight() >= 1, "a living pet keeps some weight");
  if (after.Weight() != before.Weight())
    Check(after.Weight() <= 100 || after.Weight() < before.Weight(), "weight at most 100");
}

void Run(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const size_t length = in.Next() % 71;
  std::vector<uint8_t> save;
  for (size_t i = 0; i < length; ++i) save.push_back(in.Next());
  {
    FILE* f = std::fopen("kudlen.dat", "wb");
    if (!f || std::fwrite(save.data(), 1, save.size(), f) != save.size() || std::fclose(f) != 0)
      std::abort();
  }
  PetRecord record;
  try {
    LoadPetRecord(record);
  } catch (const ProgramEnd& end) {
    Check(length < 62 && end.exit_code == 100, "only a short save stops the load, with 100");
    return;
  }
  Check(length >= 62, "a short save never loads");
  for (int k = 1; k <= 31; ++k)
    Check(uint16_t(record.Slot(k)) == (save[2 * k - 2] | save[2 * k - 1] << 8),
          "the record is the file's first 62 bytes, low byte first");

  Date today{1980 + (in.Next() | in.Next() << 8) % 8020, 1 + in.Next() % 12, 1 + in.Next() % 28, 0};
  const PetRecord loaded = record;
  LifeOutcome outcome = ReckonAbsence(record, today);
  CheckReckoning(loaded, record, outcome, today);
  while (!outcome && !in.empty()) {
    const auto action = CareAction(1 + in.Next() % kCareActionCount);
    const int hour = in.Next() % 24;
    today = Later(today, in.Next() % 4 == 0 ? 1 : 0);
    const PetRecord before = record;
    outcome = ApplyCareRule(record, action, today, hour);
    CheckCare(before, record, outcome);
  }
  if (outcome) return;
  // What is saved loads back the same.
  SavePetRecord(record);
  PetRecord again;
  LoadPetRecord(again);
  Check(again == record, "a saved record loads back unchanged");
}

}  // namespace
}  // namespace kudlen

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A scratch folder of its own, in memory where there is such a file system.
  std::string dir = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  dir += "/kudlen-fuzz-XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  // The stop reports of short saves, by the thousand.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kudlen::Run(data, size);
  return 0;
}
