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

// Returns how long `work` took. Only the work itself is timed: building and destroying what it
// works on stays out of the figure.
template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count();
}

// Times copying the text into a new string.
double CopySeconds(const std::string& text) {
  std::string copy;
  const double seconds = Seconds([&] { copy = text; });
  benchmark::DoNotOptimize(copy.data());
  return seconds;
}

// Times splitting the text, as the program does after measuring it, into empty halves.
double SplitSeconds(const std::string& text) {
  classe analisi(text, 0, 0, static_cast<std::int32_t>(text.size()));
  const double seconds = Seconds([&] { analisi.Inserimentocaratteri(); });
  benchmark::ClobberMemory();
  return seconds;
}

// Times one operation, CopySeconds or SplitSeconds, on a text of the benchmark's size.
template <double (*Time)(const std::string&)>
void BM_Time(benchmark::State& state) {
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(Time(text));
  }
  const auto size = static_cast<std::int64_t>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
  state.SetComplexityN(size);
}

// Alternates a copy and a split of the same text, so that both meet the same state of the
// machine, and reports the split's total time over the copy's.
void BM_SplitOverCopy(benchmark::State& state) {
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  double copy_total = 0;
  double split_total = 0;
  for (auto _ : state) {
    copy_total += CopySeconds(text);
    const double split = SplitSeconds(text);
    split_total += split;
    state.SetIterationTime(split);
  }
  state.counters["split_over_copy"] = split_total / copy_total;
}

constexpr std::int64_t kSmallest = std::int64_t{1} << 10;
constexpr std::int64_t kLargest = std::int64_t{64} << 20;

// Texts from 1 KiB to 64 MiB, growing fourfold, with the time that BM_Time measures.
void EverySize(benchmark::internal::Benchmark* sizes) {
  sizes->RangeMultiplier(4)->Range(kSmallest, kLargest)->UseManualTime();
  sizes->Complexity(benchmark::oN);
}

BENCHMARK(BM_Time<CopySeconds>)->Name("BM_Copy")->Apply(EverySize);
BENCHMARK(BM_Time<SplitSeconds>)->Name("BM_Split")->Apply(EverySize);
BENCHMARK(BM_SplitOverCopy)->RangeMultiplier(8)->Range(kSmallest, kLargest)->UseManualTime();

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
