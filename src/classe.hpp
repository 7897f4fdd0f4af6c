#ifndef PARIDISPARI_CLASSE_HPP
#define PARIDISPARI_CLASSE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

// Splits a text into the characters at even and at odd byte positions, counting them, and prints
// a three-line report in Italian to standard output. Its length and counts are 32-bit, so it
// refuses to measure a text longer than 2^31 - 1 bytes.
class classe {
 public:
  // Takes its own copy of the text and the starting values of the two counts and of the length.
  // The order of the three starting values is part of the class's interface, so it stays:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  classe(std::string testo, std::int32_t npari_iniziale, std::int32_t ndispari_iniziale,
         std::int32_t ncaratteri_iniziale)
      : stringa(std::move(testo)),
        npari(npari_iniziale),
        ndispari(ndispari_iniziale),
        ncaratteri(ncaratteri_iniziale) {}

  // Measures the text into ncaratteri and prints the line that reports it. Throws
  // std::length_error, changing and printing nothing, for a text longer than ncaratteri can hold.
  void lunghezza() {
    if (stringa.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw std::length_error("classe: the text is longer than a 32-bit length can hold");
    }
    ncaratteri = static_cast<std::int32_t>(stringa.size());
    std::cout << "La tua stringa e lunga " << ncaratteri << " caratteri" << std::endl;
  }

  // Appends each character below ncaratteri to pari or dispari by the parity of its position,
  // after what they already hold, and adds one to the matching count for each.
  void Inserimentocaratteri() {
    // ncaratteri may come from the constructor rather than from a measurement, so it is clamped
    // to the text: nothing past the end is ever read, and a bound at or below zero appends nothing.
    const std::size_t limite =
        ncaratteri > 0 ? std::min(static_cast<std::size_t>(ncaratteri), stringa.size()) : 0;
    const std::size_t nuovi_pari = (limite + 1) / 2;
    const std::size_t nuovi_dispari = limite / 2;

    // Both halves grow once to their final size and are then written through plain pointers,
    // which keeps the split close to the cost of copying the text. Both reserve before either
    // grows, so a failure to get memory leaves the halves and the counts as they were.
    const std::size_t inizio_pari = pari.size();
    const std::size_t inizio_dispari = dispari.size();
    pari.reserve(inizio_pari + nuovi_pari);
    dispari.reserve(inizio_dispari + nuovi_dispari);
    pari.resize(inizio_pari + nuovi_pari);
    dispari.resize(inizio_dispari + nuovi_dispari);
    const char* sorgente = stringa.data();
    char* verso_pari = pari.data() + inizio_pari;
    char* verso_dispari = dispari.data() + inizio_dispari;
    for (std::size_t i = 0; i < nuovi_dispari; ++i) {
      verso_pari[i] = sorgente[2 * i];
      verso_dispari[i] = sorgente[2 * i + 1];
    }
    if (nuovi_pari > nuovi_dispari) {
      verso_pari[nuovi_dispari] = sorgente[limite - 1];
    }

    npari = cresciuto(npari, nuovi_pari);
    ndispari = cresciuto(ndispari, nuovi_dispari);
  }

  // Prints the even-position string and the odd-position string, each with its count.
  void visualizzazione() {
    std::cout << "La stringa pari e' " << pari << " e ha " << npari << " caratteri" << std::endl;
    std::cout << "La stringa dispari e' " << dispari << " e ha " << ndispari << " caratteri"
              << std::endl;
  }

 private:
  // Returns a count grown by `aggiunti`. Counts are 32-bit and may start anywhere, so they wrap
  // around at the ends of their range instead of overflowing into undefined behaviour.
  static std::int32_t cresciuto(std::int32_t conteggio, std::size_t aggiunti) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(conteggio) +
                                     static_cast<std::uint32_t>(aggiunti));
  }

  std::string stringa;
  std::string pari;
  std::string dispari;
  std::int32_t npari;
  std::int32_t ndispari;
  std::int32_t ncaratteri;
};

#endif  // PARIDISPARI_CLASSE_HPP
