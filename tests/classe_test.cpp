/*
 * Checks the text classe prints, and through it the halves and counts it holds, by redirecting
 * std::cout while its operations run. The expected text is built by LengthLine and HalvesLines;
 * the actual text comes from a CoutCapture, whose Take also empties the buffer. Tests of the whole
 * report go through FullReport, while others call the operations one by one to split before
 * measuring, to repeat a step or to follow a refused measurement. Rows of the parameterised tests
 * derive from NamedCase, which gives each instance its name.
 */
#include "classe.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "cout_capture.hpp"
#include "named_case.hpp"

namespace {

using paridispari_test::CaseName;
using paridispari_test::NamedCase;

// The ends of the 32-bit range, where counts wrap and starting lengths are most extreme. kMax is
// also the longest length lunghezza accepts.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

std::string LengthLine(std::int32_t length) {
  return "La tua stringa e lunga " + std::to_string(length) + " caratteri\n";
}

// Takes the counts apart from the halves, since a count that started away from zero, or wrapped,
// differs from the length of its half.
std::string HalvesLines(const std::string& pari, std::int32_t npari, const std::string& dispari,
                        std::int32_t ndispari) {
  return "La stringa pari e' " + pari + " e ha " + std::to_string(npari) + " caratteri\n" +
         "La stringa dispari e' " + dispari + " e ha " + std::to_string(ndispari) + " caratteri\n";
}

// The two report lines of halves that started empty with zero counts: each count is its length.
std::string HalvesLines(const std::string& pari, const std::string& dispari) {
  return HalvesLines(pari, static_cast<std::int32_t>(pari.size()), dispari,
                     static_cast<std::int32_t>(dispari.size()));
}

// Runs the three operations in the program's order and returns what they printed.
std::string FullReport(classe& analisi) {
  // The capture has to begin before lunghezza, which prints too. Measuring has to precede the
  // split: with a starting length of 0, the split would append nothing.
  CoutCapture capture;
  analisi.lunghezza();
  analisi.Inserimentocaratteri();
  analisi.visualizzazione();
  return capture.Take();
}

TEST(Report, FixedSentenceGivesTheThreeLines) {
  // Positions 0 to 26 hold 14 even and 13 odd ones, so the extra character of an odd length goes
  // to pari.
  classe analisi("Ciao sono Tovaro ho 18 anni", 0, 0, 0);
  EXPECT_EQ(
      "La tua stringa e lunga 27 caratteri\n"
      "La stringa pari e' Ca ooTvr o1 ni e ha 14 caratteri\n"
      "La stringa dispari e' iosn oaoh 8an e ha 13 caratteri\n",
      FullReport(analisi));
}

TEST(Report, EachLineIsFlushedAsItIsWritten) {
  // A stream buffer that records how many bytes had arrived at each flush.
  struct FlushRecorder : std::stringbuf {
    std::string flushed_at;
    // std::endl flushes the stream, which ends in this call. The size is that of everything
    // received so far, so the record is cumulative.
    int sync() override {
      flushed_at += std::to_string(str().size()) + ";";
      return std::stringbuf::sync();
    }
  } recorder;
  {
    // The redirect ends with this block, before the checks, and the recorder declared outside it
    // outlives it as CoutRedirect requires.
    const CoutRedirect redirect(&recorder);
    classe analisi("abc", 0, 0, 0);
    analisi.lunghezza();
    analisi.Inserimentocaratteri();
    analisi.visualizzazione();
  }

  const std::string line1 = LengthLine(3);
  const std::string line2 = "La stringa pari e' ac e ha 2 caratteri\n";
  const std::string line3 = "La stringa dispari e' b e ha 1 caratteri\n";
  EXPECT_EQ(line1 + line2 + line3, recorder.str());
  // The lines are 35, 39 and 41 bytes long, so the record must read "35;74;115;". A missing, late
  // or additional flush would change it.
  EXPECT_EQ(std::to_string(line1.size()) + ";" + std::to_string(line1.size() + line2.size()) + ";" +
                std::to_string(line1.size() + line2.size() + line3.size()) + ";",
            recorder.flushed_at);
}

// A text and the halves it must give. Counts are left out because they start at zero here and so
// equal the lengths of the halves.
struct SplitCase : NamedCase {
  std::string text;
  std::string pari;
  std::string dispari;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, ReportsLengthAndBothHalvesWithTheirCounts) {
  const SplitCase& c = GetParam();
  classe analisi(c.text, 0, 0, 0);
  EXPECT_EQ(LengthLine(static_cast<std::int32_t>(c.text.size())) + HalvesLines(c.pari, c.dispari),
            FullReport(analisi));
}

// The text with an embedded NUL is built with an explicit length of 4, because conversion from a
// plain literal would stop at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    testing::Values(
        SplitCase{{"Empty"}, "", "", ""}, SplitCase{{"OneByte"}, "x", "x", ""},
        SplitCase{{"TwoBytes"}, "xy", "x", "y"}, SplitCase{{"OddLength"}, "abcdefg", "aceg", "bdf"},
        SplitCase{{"EvenLength"}, "abcdefgh", "aceg", "bdfh"},
        SplitCase{{"BlanksAreCharacters"}, "  a b ", " ab", "   "},
        // "è" is two bytes in UTF-8, and each goes to its own half.
        SplitCase{{"MultiByteCharacterIsSplitByByte"}, "\xC3\xA8", "\xC3", "\xA8"},
        SplitCase{{"MultiByteCharacterAtOddPosition"}, "a\xC3\xA8z", "a\xA8", "\xC3z"},
        SplitCase{{"EmbeddedNulIsKept"}, std::string("a\0b\0", 4), "ab", std::string("\0\0", 2)}),
    CaseName());

struct StartingCountsCase : NamedCase {
  std::int32_t npari;
  std::int32_t ndispari;
  std::int32_t expected_npari;
  std::int32_t expected_ndispari;
};

class StartingCountsTest : public testing::TestWithParam<StartingCountsCase> {};

// Splitting "abcd" appends two characters to each half, so each expected count is its start plus
// 2.
TEST_P(StartingCountsTest, AreAddedToNotReplaced) {
  const StartingCountsCase& c = GetParam();
  classe analisi("abcd", c.npari, c.ndispari, 0);
  EXPECT_EQ(LengthLine(4) + HalvesLines("ac", c.expected_npari, "bd", c.expected_ndispari),
            FullReport(analisi));
}

// In the wrapping row, kMax plus 2 passes through kMin to kMin + 1, while kMax - 1 plus 2 passes
// through kMax to kMin.
INSTANTIATE_TEST_SUITE_P(Counts, StartingCountsTest,
                         testing::Values(StartingCountsCase{{"Positive"}, 5, 3, 7, 5},
                                         StartingCountsCase{{"Negative"}, -10, -1, -8, 1},
                                         // 32-bit counts wrap around rather than overflow.
                                         StartingCountsCase{
                                             {"WrapAtTheTop"}, kMax, kMax - 1, kMin + 1, kMin}),
                         CaseName());

struct BoundCase : NamedCase {
  std::int32_t ncaratteri;
  std::string pari;
  std::string dispari;
};

class StartingLengthTest : public testing::TestWithParam<BoundCase> {
 protected:
  // Long enough to live on the heap, so a read past its end is one the sanitizers can see.
  const std::string text_ = "abcdefghijklmnopqrstuvwxyz0123456789";
};

// Without a call to lunghezza, the constructor's length is the bound. A length of 5 covers
// positions 0 to 4, giving "ace" and "bd".
TEST_P(StartingLengthTest, BoundsASplitBeforeMeasuringWithinTheText) {
  const BoundCase& c = GetParam();
  classe analisi(text_, 0, 0, c.ncaratteri);
  CoutCapture capture;
  analisi.Inserimentocaratteri();
  analisi.visualizzazione();
  EXPECT_EQ(HalvesLines(c.pari, c.dispari), capture.Take());
}

// Reuses the same rows: whatever length the object started with, measuring overwrites it with 36,
// so every row must give the same report.
TEST_P(StartingLengthTest, IsReplacedByMeasuring) {
  classe analisi(text_, 0, 0, GetParam().ncaratteri);
  EXPECT_EQ(LengthLine(36) + HalvesLines("acegikmoqsuwy02468", "bdfhjlnprtvxz13579"),
            FullReport(analisi));
}

// 37 is one past the end of the 36-character text, the smallest length that needs clamping. The
// negative rows must append nothing; converted to an unsigned size without a sign check, they
// would become huge bounds.
INSTANTIATE_TEST_SUITE_P(
    Bounds, StartingLengthTest,
    testing::Values(BoundCase{{"Zero"}, 0, "", ""}, BoundCase{{"MinusOne"}, -1, "", ""},
                    BoundCase{{"MostNegative"}, kMin, "", ""},
                    BoundCase{{"ShorterThanTheText"}, 5, "ace", "bd"},
                    BoundCase{
                        {"LongerThanTheText"}, 37, "acegikmoqsuwy02468", "bdfhjlnprtvxz13579"},
                    BoundCase{{"Largest"}, kMax, "acegikmoqsuwy02468", "bdfhjlnprtvxz13579"}),
    CaseName());

TEST(Repeat, MeasuringAgainPrintsTheLengthAgain) {
  classe analisi("abc", 0, 0, 0);
  CoutCapture capture;
  analisi.lunghezza();
  analisi.lunghezza();
  EXPECT_EQ(LengthLine(3) + LengthLine(3), capture.Take());
}

// The odd length shows that parity restarts with each split: the second one again sends 'a' to
// pari. The counts grow twice from their starts, 1 + 3 + 3 = 7 and 2 + 2 + 2 = 6.
TEST(Repeat, SplittingAgainAppendsTheSameCharactersAgain) {
  classe analisi("abcde", 1, 2, 0);
  CoutCapture capture;
  analisi.lunghezza();
  analisi.Inserimentocaratteri();
  analisi.Inserimentocaratteri();
  analisi.visualizzazione();
  EXPECT_EQ(LengthLine(5) + HalvesLines("aceace", 7, "bdbd", 6), capture.Take());
}

TEST(Repeat, SplittingALargeTextAgainAppendsItAgain) {
  // Some MiB, so that memory reserved for more than the halves need would show as an allocation
  // that fails.
  std::string text;
  std::string pari;
  std::string dispari;
  for (std::size_t i = 0; i < std::size_t{4} << 20; ++i) {
    const auto c = static_cast<char>('a' + i % 26);
    text += c;
    (i % 2 == 0 ? pari : dispari) += c;
  }
  classe analisi(text, 0, 0, 0);
  {
    // Only keeps the length line out of the test's output and out of the later capture.
    CoutCapture discard;
    analisi.lunghezza();
  }
  analisi.Inserimentocaratteri();
  analisi.Inserimentocaratteri();

  CoutCapture capture;
  analisi.visualizzazione();
  const std::string expected = HalvesLines(pari + pari, dispari + dispari);
  const std::string actual = capture.Take();
  // Compared whole, but reported by size: the texts are too long to print.
  EXPECT_TRUE(expected == actual) << "expected " << expected.size() << " bytes, got "
                                  << actual.size();
}

// Printing must leave halves and counts unchanged, so the second report repeats the first.
TEST(Repeat, ReportingAgainPrintsTheSameHalves) {
  classe analisi("abc", 0, 0, 0);
  CoutCapture capture;
  analisi.lunghezza();
  analisi.Inserimentocaratteri();
  analisi.visualizzazione();
  analisi.visualizzazione();
  EXPECT_EQ(LengthLine(3) + HalvesLines("ac", 2, "b", 1) + HalvesLines("ac", 2, "b", 1),
            capture.Take());
}

// A text of 2^31 bytes needs a 64-bit size, and 2.1 GB of memory for as long as the test runs,
// which CTest gives it by running it alone.
#if SIZE_MAX > UINT32_MAX
TEST(Limits, OnlyATextThatFitsThirtyTwoBitsIsMeasured) {
  constexpr auto kLongest = static_cast<std::size_t>(kMax);
  try {
    {
      // The inner block frees this text before the next one is built, so the two never occupy
      // memory together.
      classe analisi(std::string(kLongest, 'x'), 0, 0, 0);
      CoutCapture capture;
      analisi.lunghezza();
      EXPECT_EQ(LengthLine(kMax), capture.Take());
    }
    // One byte more is refused, with nothing printed and the starting length kept: the split
    // that follows still stops there.
    classe analisi(std::string(kLongest + 1, 'x'), 0, 0, 4);
    CoutCapture capture;
    EXPECT_THROW(analisi.lunghezza(), std::length_error);
    // The kept length of 4 covers positions 0 to 3, two for each half. Had the refused call
    // altered it, the halves would differ.
    analisi.Inserimentocaratteri();
    analisi.visualizzazione();
    EXPECT_EQ(HalvesLines("xx", "xx"), capture.Take());
  } catch (const std::bad_alloc&) {
    // Reports a lack of memory as a failure with its cause, instead of letting the exception leave
    // the test.
    FAIL() << "this test needs 2.1 GB of memory for its 2 GiB texts, and could not have it";
  }
}
#endif

}  // namespace
