// The look for the save along PATH: a folder read whole (as every look did) against a look that
// reads it only when it has changed since the last one.
#include <benchmark/benchmark.h>

#include <string>

#include "files/word_files.h"

namespace {

const std::string kFolder = "/usr/bin";  // the largest folder on most PATHs

void BM_SaveSearch_FolderReadWhole(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kudlen::ResolveName(kFolder, "Kudlen.dat"));
}
BENCHMARK(BM_SaveSearch_FolderReadWhole);

void BM_SaveSearch_LookAlongPath(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kudlen::SearchFile("Kudlen.dat", kFolder));
}
BENCHMARK(BM_SaveSearch_LookAlongPath);

}  // namespace
