#ifndef PARIDISPARI_TESTS_NAMED_CASE_HPP
#define PARIDISPARI_TESTS_NAMED_CASE_HPP

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace paridispari_test {

// A row of a table of cases, named for gtest's output and for the test's name.
struct NamedCase {
  const char* name;
};

// Prints a row as its name, so gtest shows that instead of the row's bytes.
inline std::ostream& operator<<(std::ostream& out, const NamedCase& c) { return out << c.name; }

// Names each instance of a parameterised test after its row.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
};

}  // namespace paridispari_test

#endif  // PARIDISPARI_TESTS_NAMED_CASE_HPP
