#ifndef PARIDISPARI_TESTS_COUT_CAPTURE_HPP
#define PARIDISPARI_TESTS_COUT_CAPTURE_HPP

#include <iostream>
#include <sstream>
#include <string>

// Sends everything written to std::cout into a buffer for as long as it lives.
class CoutCapture {
 public:
  // Starts capturing; what was captured before is gone.
  CoutCapture() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}

  // Gives std::cout back its own buffer.
  ~CoutCapture() { std::cout.rdbuf(previous_); }

  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;

  // Returns what was written since the capture began or was last taken, and empties the buffer.
  std::string Take() {
    std::string text = buffer_.str();
    buffer_.str({});
    return text;
  }

 private:
  std::ostringstream buffer_;
  std::streambuf* previous_;
};

#endif  // PARIDISPARI_TESTS_COUT_CAPTURE_HPP
