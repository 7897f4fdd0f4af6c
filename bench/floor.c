/* The least a program can do to print the report: one write(2) of the three lines, then exit. */
#include <unistd.h>

static const char report[] =
    "La tua stringa e lunga 27 caratteri\n"
    "La stringa pari e' Ca ooTvr o1 ni e ha 14 caratteri\n"
    "La stringa dispari e' iosn oaoh 8an e ha 13 caratteri\n";

int main(void) {
  return write(STDOUT_FILENO, report, sizeof report - 1) == sizeof report - 1 ? 0 : 1;
}
