// kudlen-contract-headless: the Services contract run against the headless backend, on time and
// on a host that wakes every pause late (LATE_MS, 7 unless given), writing the report
// (services_contract.h) to standard output for each. tests/contract_mutants_test.sh relinks it
// with a fault put into the timeline or the backend, and expects the promise that holds it to
// break.
#include <cstdio>
#include <cstdlib>

#include "contract/headless_backend.h"

int main(int argc, char** argv) {
  const int late = argc > 1 ? std::atoi(argv[1]) : 7;
  int code = 0;
  for (int wake_late_ms : {0, late}) {
    std::printf("wakes %d ms late\n", wake_late_ms);
    kudlen::contract::HeadlessBackend backend(wake_late_ms);
    code |= kudlen::contract::RunContract(backend, stdout);
  }
  return code;
}
