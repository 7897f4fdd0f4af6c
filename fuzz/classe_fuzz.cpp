// Drives one classe through random operations on random bytes and checks, after every step,
// what must hold whatever the input: nothing past the text is read (the sanitizers watch that),
// each split appends halves that interleave back into a prefix of the text, and each count has
// grown by exactly the characters appended to its half.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classe.hpp"
#include "cout_capture.hpp"

namespace {

void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// The count a 32-bit field holds after growing by `added`.
std::int32_t Grown(std::int32_t start, std::size_t added) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) +
                                   static_cast<std::uint32_t>(added));
}

// Consumes `expected` from the front of `rest`, or fails.
void ExpectText(std::string& rest, const std::string& expected, const char* what) {
  Require(rest.compare(0, expected.size(), expected) == 0, what);
  rest.erase(0, expected.size());
}

// Consumes `size` bytes from the front of `rest` and returns them, or fails.
std::string TakeBytes(std::string& rest, std::size_t size) {
  Require(rest.size() >= size, "a half is shorter than the characters appended to it");
  std::string taken = rest.substr(0, size);
  rest.erase(0, size);
  return taken;
}

// Checks one line of the halves' report: label, half, count.
std::string CheckHalfLine(std::string& rest, const char* label, std::size_t length,
                          std::int32_t count) {
  ExpectText(rest, label, "the label of a half");
  std::string half = TakeBytes(rest, length);
  ExpectText(rest, " e ha " + std::to_string(count) + " caratteri\n",
             "a count that grew by other than the characters appended");
  return half;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto npari_start = input.ConsumeIntegral<std::int32_t>();
  const auto ndispari_start = input.ConsumeIntegral<std::int32_t>();
  auto ncaratteri = input.ConsumeIntegral<std::int32_t>();
  const std::vector<std::uint8_t> operations =
      input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 12));
  const std::string text = input.ConsumeRemainingBytesAsString();

  classe analisi(text, npari_start, ndispari_start, ncaratteri);
  CoutCapture capture;
  std::vector<std::size_t> split_bounds;
  std::size_t pari_length = 0;
  std::size_t dispari_length = 0;

  for (const std::uint8_t operation : operations) {
    switch (operation % 3) {
      case 0:
        analisi.lunghezza();
        ncaratteri = static_cast<std::int32_t>(text.size());
        Require(capture.Take() ==
                    "La tua stringa e lunga " + std::to_string(ncaratteri) + " caratteri\n",
                "the length line");
        break;
      case 1: {
        analisi.Inserimentocaratteri();
        Require(capture.Take().empty(), "splitting printed something");
        // The split covers the text up to the last measured length, and never past its end.
        const std::size_t bound =
            ncaratteri <= 0 ? 0 : std::min(static_cast<std::size_t>(ncaratteri), text.size());
        split_bounds.push_back(bound);
        pari_length += (bound + 1) / 2;
        dispari_length += bound / 2;
        break;
      }
      default: {
        analisi.visualizzazione();
        std::string report = capture.Take();
        const std::string pari = CheckHalfLine(report, "La stringa pari e' ", pari_length,
                                               Grown(npari_start, pari_length));
        const std::string dispari = CheckHalfLine(report, "La stringa dispari e' ", dispari_length,
                                                  Grown(ndispari_start, dispari_length));
        Require(report.empty(), "the report goes on past its two lines");
        std::size_t from_pari = 0;
        std::size_t from_dispari = 0;
        for (const std::size_t bound : split_bounds) {
          for (std::size_t i = 0; i < bound; ++i) {
            const char expected = text[i];
            const char got = i % 2 == 0 ? pari[from_pari++] : dispari[from_dispari++];
            Require(expected == got, "the halves do not interleave back into the text");
          }
        }
        break;
      }
    }
  }
  return 0;
}
