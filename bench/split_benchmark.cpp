// Times the split of a large text beside a plain copy of it: the copy reads every byte once and
// writes it once into fresh memory, which is the least any split into new strings can cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "classe.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

std::string Text(std::size_t size) {
  std::mt19937 generator(42);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text(size, ' ');
  for (char& c : text) {
    c = static_cast<char>(letter(generator));
  }
  return text;
}

// Times `work` alone, so that building and destroying what it works on stays out of the figure.
template <typename Work>
void TimeOnly(benchmark::State& state, Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto stop = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
}

void Finish(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
  state.SetComplexityN(static_cast<std::int64_t>(size));
}

void BM_Copy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string text = Text(size);
  for (auto _ : state) {
    std::string copy;
    TimeOnly(state, [&] { copy = text; });
    benchmark::DoNotOptimize(copy.data());
  }
  Finish(state, size);
}

void BM_Split(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string text = Text(size);
  for (auto _ : state) {
    classe analisi(text, 0, 0, static_cast<std::int32_t>(size));
    TimeOnly(state, [&] { analisi.Inserimentocaratteri(); });
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

constexpr std::int64_t kSmallest = std::int64_t{1} << 10;
constexpr std::int64_t kLargest = std::int64_t{64} << 20;

BENCHMARK(BM_Copy)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->UseManualTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Split)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // glibc moves its mmap threshold as blocks are freed, so whether a block of a given size comes
  // back already paged in depends on what the previous iterations freed, and differs between the
  // copy and the split. A fixed threshold gives both fresh memory for every large block.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
