#ifndef PARIDISPARI_CLASSE_HPP
#define PARIDISPARI_CLASSE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>

// Splits a text into the characters at even and at odd byte positions, counting them, and prints
// a three-line report in Italian to standard output.
class classe {
 public:
  // Takes its own copy of the text and the starting values of the two counts and of the length.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): callers rely on this exact signature.
  classe(std::string testo, std::int32_t npari_iniziale, std::int32_t ndispari_iniziale,
         std::int32_t ncaratteri_iniziale)
      : stringa(std::move(testo)),
        npari(npari_iniziale),
        ndispari(ndispari_iniziale),
        ncaratteri(ncaratteri_iniziale) {}

  // Measures the text into ncaratteri and prints the line that reports it.
  void lunghezza() {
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
    for (std::size_t i = 0; i < limite; ++i) {
      if (i % 2 == 0) {
        pari += stringa[i];
        npari = piu_uno(npari);
      } else {
        dispari += stringa[i];
        ndispari = piu_uno(ndispari);
      }
    }
  }

  // Prints the even-position string and the odd-position string, each with its count.
  void visualizzazione() {
    std::cout << "La stringa pari e' " << pari << " e ha " << npari << " caratteri" << std::endl;
    std::cout << "La stringa dispari e' " << dispari << " e ha " << ndispari << " caratteri"
              << std::endl;
  }

 private:
  // Counts are 32-bit and may start anywhere, so they wrap like the 32-bit registers the program
  // was first written for instead of overflowing into undefined behaviour.
  static std::int32_t piu_uno(std::int32_t conteggio) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(conteggio) + 1U);
  }

  std::string stringa;
  std::string pari;
  std::string dispari;
  std::int32_t npari;
  std::int32_t ndispari;
  std::int32_t ncaratteri;
};

#endif  // PARIDISPARI_CLASSE_HPP
