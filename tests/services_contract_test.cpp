// The Services contract (tests/contract/) held against the headless backend, on time and on a host
// that wakes every pause late; the window's and the web's run the same promises in
// tests/services_contract_test.sh and tests/web/contract_test.mjs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "contract/headless_backend.h"

namespace kudlen::testing {
namespace {

TEST(ServicesContract, Headless) {
  for (int wake_late_ms : {0, 1, 7, 15}) {
    contract::HeadlessBackend backend(wake_late_ms);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const int code = contract::RunContract(backend, out);
    std::fclose(out);
    const std::string report(text, size);
    std::free(text);
    EXPECT_EQ(code, 0) << "waking " << wake_late_ms << " ms late:\n" << report;
    const std::string all = std::to_string(contract::Promises().size());
    EXPECT_NE(report.find("contract: " + all + " of " + all + " promises kept"), std::string::npos)
        << report;
  }
}

}  // namespace
}  // namespace kudlen::testing
