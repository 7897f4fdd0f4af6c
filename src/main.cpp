#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "classe.hpp"

// A failure to get memory is not caught: it ends the program as an uncaught exception does,
// before the report is complete.
int main() {  // NOLINT(bugprone-exception-escape)
  const std::string frase = "Ciao sono Tovaro ho 18 anni";

  errno = 0;
  classe analisi(frase, 0, 0, 0);
  analisi.lunghezza();
  analisi.Inserimentocaratteri();
  analisi.visualizzazione();

  // Every line is flushed as it is written, so a full disk or a closed descriptor has already
  // shown up in the stream's state; a lost report must not end with a status of success.
  if (!std::cout) {
    const int motivo = errno;
    std::cerr << "paridispari: errore di scrittura sull'output standard";
    if (motivo != 0) {
      std::cerr << ": " << std::strerror(motivo);
    }
    std::cerr << std::endl;
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
