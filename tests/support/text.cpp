/*
 * Formats bytes and code points as hex text, the list form joining single code points with spaces.
 */
#include "support/text.hpp"

#include <cstddef>
#include <cstdio>

namespace ravelin_test {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // A negative char would index outside digits.
    const auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string hex(std::uint32_t code_point) {
  char text[16];
  // Pads to four digits; even "U+FFFFFFFF" fits the buffer.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

std::string hex(const std::vector<std::uint32_t>& points) {
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i != 0) out.push_back(' ');
    out += hex(points[i]);
  }
  return out;
}

}  // namespace ravelin_test
