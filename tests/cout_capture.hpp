#ifndef PARIDISPARI_TESTS_COUT_CAPTURE_HPP
#define PARIDISPARI_TESTS_COUT_CAPTURE_HPP

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

// Sends everything written to std::cout into a given stream buffer for as long as it lives, so
// std::cout gets its own buffer back however the test ends.
class CoutRedirect {
 public:
  // Points std::cout at `buffer`, which must outlive the redirect.
  explicit CoutRedirect(std::streambuf* buffer) : previous_(std::cout.rdbuf(buffer)) {}

  // Gives std::cout back its own buffer.
  ~CoutRedirect() { std::cout.rdbuf(previous_); }

  CoutRedirect(const CoutRedirect&) = delete;
  CoutRedirect& operator=(const CoutRedirect&) = delete;

 private:
  std::streambuf* previous_;
};

// Sends everything written to std::cout into a buffer for as long as it lives.
class CoutCapture {
 public:
  // Starts capturing; what was captured before is gone.
  CoutCapture() : redirect_(buffer_.rdbuf()) {}

  // Returns what was written since the capture began or was last taken, and empties the buffer.
  std::string Take() {
    std::string text = buffer_.str();
    buffer_.str({});
    return text;
  }

 private:
  std::ostringstream buffer_;
  CoutRedirect redirect_;
};

#endif  // PARIDISPARI_TESTS_COUT_CAPTURE_HPP
