#include "domain/url_input.hpp"

#include <cstddef>

#include "core/ascii.hpp"

namespace ravelin {
namespace {

bool is_scheme_byte(unsigned char c) noexcept {
  return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.';
}

// Whether the input holds '/', '?', '#' or '@'; stores the position of its
// first ':' (npos if none) otherwise. One pass over the bytes: a set of
// characters searched with find_first_of costs a memchr per byte of the
// input.
bool has_url_delimiter(std::string_view input, std::size_t& colon) noexcept {
  colon = std::string_view::npos;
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
  return false;
}

}  // namespace

bool looks_like_url_input(std::string_view input) noexcept {
  if (input.empty()) return false;
  std::size_t colon = 0;
  if (has_url_delimiter(input, colon)) return true;
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!is_ascii_letter(static_cast<unsigned char>(input[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    if (!is_scheme_byte(static_cast<unsigned char>(input[i]))) return false;
  }
  return true;
}

bool ascii_form_looks_like_url(std::string_view name) noexcept {
  if (name.empty()) return false;
  // The four delimiters are ASCII, which encoding keeps.
  std::size_t colon = 0;
  if (has_url_delimiter(name, colon)) return true;
  if (colon == std::string_view::npos) return false;
  // The ASCII form starts with the "xn--" of the first label when that label
  // holds non-ASCII bytes, and with the name's own first byte otherwise.
  bool first_label_ascii = true;
  for (std::size_t i = 0; i < name.size() && name[i] != '.'; ++i) {
    first_label_ascii &= static_cast<unsigned char>(name[i]) < 0x80;
  }
  std::size_t from = 0;
  if (first_label_ascii) {
    if (colon == 0 || !is_ascii_letter(static_cast<unsigned char>(name[0]))) return false;
    from = 1;
  }
  // Before the colon, the ASCII form holds the name's ASCII bytes in their
  // order, among prefixes, delimiters and digits that are all scheme bytes.
  for (std::size_t i = from; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80 && !is_scheme_byte(c)) return false;
  }
  return true;
}

}  // namespace ravelin
