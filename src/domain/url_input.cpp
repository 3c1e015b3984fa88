#include "domain/url_input.hpp"

#include <cstddef>

#include "core/ascii.hpp"

namespace ravelin {
namespace {

bool is_scheme_byte(unsigned char c) noexcept {
  return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool looks_like_url_input(std::string_view input) noexcept {
  if (input.empty()) return false;
  // One pass over the bytes: a set of characters searched with
  // find_first_of costs a memchr per byte of the input.
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < input.size(); ++i) {
    switch (input[i]) {
      case '/':
      case '?':
      case '#':
      case '@':
        return true;
      case ':':
        if (colon == std::string_view::npos) colon = i;
        break;
      default:
        break;
    }
  }
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!is_ascii_letter(static_cast<unsigned char>(input[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    if (!is_scheme_byte(static_cast<unsigned char>(input[i]))) return false;
  }
  return true;
}

}  // namespace ravelin
