#include "domain/url_input.hpp"

#include <cstddef>

namespace ravelin {
namespace {

// Explicit ASCII ranges: the process locale must not make Latin-1 bytes
// letters.
bool is_ascii_letter(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_byte(unsigned char c) noexcept {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool looks_like_url_input(const std::string& input) noexcept {
  if (input.empty()) return false;
  // One pass over the bytes: a set of characters searched with
  // find_first_of costs a memchr per byte of the input.
  std::size_t colon = std::string::npos;
  for (std::size_t i = 0; i < input.size(); ++i) {
    switch (input[i]) {
      case '/':
      case '?':
      case '#':
      case '@':
        return true;
      case ':':
        if (colon == std::string::npos) colon = i;
        break;
      default:
        break;
    }
  }
  if (colon == std::string::npos || colon == 0) return false;
  if (!is_ascii_letter(static_cast<unsigned char>(input[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    if (!is_scheme_byte(static_cast<unsigned char>(input[i]))) return false;
  }
  return true;
}

}  // namespace ravelin
