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
  if (input.find_first_of("/?#@") != std::string::npos) return true;
  const std::size_t colon = input.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  if (!is_ascii_letter(static_cast<unsigned char>(input[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    if (!is_scheme_byte(static_cast<unsigned char>(input[i]))) return false;
  }
  return true;
}

}  // namespace ravelin
