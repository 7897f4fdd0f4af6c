// A failure to get memory in the middle of a split must leave the object as it was. This program
// replaces the global operator new so that a chosen allocation fails, which is why it is a test
// program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "classe.hpp"
#include "cout_capture.hpp"
#include "named_case.hpp"

namespace {

// How many more allocations succeed before one fails; negative while no failure is armed.
int allocations_before_failure = -1;

}  // namespace

void* operator new(std::size_t size) {
  if (allocations_before_failure == 0) {
    allocations_before_failure = -1;
    throw std::bad_alloc();
  }
  if (allocations_before_failure > 0) {
    --allocations_before_failure;
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

// GCC 12 inlines these replacements into their callers and then takes the free of a block from
// operator new for a mismatch, although the operator new above gets every block from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// Returns what visualizzazione prints: both halves and both counts.
std::string Halves(classe& analisi) {
  CoutCapture capture;
  analisi.visualizzazione();
  return capture.Take();
}

// Returns what visualizzazione prints once the 48-character text below has been split COPIES
// times into halves that started with counts of 3 and 4.
std::string HalvesAfter(int copies) {
  std::string pari;
  std::string dispari;
  for (int i = 0; i < copies; ++i) {
    pari += "acegikmoqsuwy02468ACEGIK";
    dispari += "bdfhjlnprtvxz13579BDFHJL";
  }
  return "La stringa pari e' " + pari + " e ha " + std::to_string(3 + 24 * copies) +
         " caratteri\n" + "La stringa dispari e' " + dispari + " e ha " +
         std::to_string(4 + 24 * copies) + " caratteri\n";
}

struct FailingAllocation : paridispari_test::NamedCase {
  int splits_before;
  int allocations_before;
};

class SplitOutOfMemoryTest : public testing::TestWithParam<FailingAllocation> {};

TEST_P(SplitOutOfMemoryTest, LeavesHalvesAndCountsAsTheyWere) {
  const FailingAllocation& c = GetParam();
  // Long enough that each half lives on the heap, so that the split needs new memory for both:
  // from empty halves on a first split, and to grow them on a later one.
  classe analisi("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL", 3, 4, 0);
  {
    CoutCapture capture;
    analisi.lunghezza();
  }
  for (int i = 0; i < c.splits_before; ++i) {
    analisi.Inserimentocaratteri();
  }
  ASSERT_EQ(HalvesAfter(c.splits_before), Halves(analisi));

  allocations_before_failure = c.allocations_before;
  bool threw = false;
  try {
    analisi.Inserimentocaratteri();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  const bool armed_failure_was_reached = allocations_before_failure == -1;
  allocations_before_failure = -1;

  ASSERT_TRUE(armed_failure_was_reached) << "the split made fewer allocations than expected";
  EXPECT_TRUE(threw);
  EXPECT_EQ(HalvesAfter(c.splits_before), Halves(analisi));

  // The object still works: the next split appends the same characters once more.
  analisi.Inserimentocaratteri();
  EXPECT_EQ(HalvesAfter(c.splits_before + 1), Halves(analisi));
}

INSTANTIATE_TEST_SUITE_P(EachHalfInTurn, SplitOutOfMemoryTest,
                         testing::Values(FailingAllocation{{"FirstSplitFirstGrowthFails"}, 0, 0},
                                         FailingAllocation{{"FirstSplitSecondGrowthFails"}, 0, 1},
                                         FailingAllocation{{"LaterSplitFirstGrowthFails"}, 1, 0},
                                         FailingAllocation{{"LaterSplitSecondGrowthFails"}, 1, 1}),
                         paridispari_test::CaseName());

}  // namespace
