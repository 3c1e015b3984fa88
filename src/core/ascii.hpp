// ASCII character classes, as explicit ranges: the process locale must never
// make a Latin-1 byte a letter. The one definition for the bindings, the
// domain code, the codec and host normalisation alike.
#pragma once

namespace ravelin {

constexpr bool is_ascii_lower(unsigned char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_upper(unsigned char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_letter(unsigned char c) noexcept {
  return is_ascii_lower(c) || is_ascii_upper(c);
}
constexpr bool is_ascii_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alnum(unsigned char c) noexcept {
  return is_ascii_letter(c) || is_ascii_digit(c);
}
// Letter, digit or hyphen: what a DNS host label is made of.
constexpr bool is_ascii_ldh(unsigned char c) noexcept { return is_ascii_alnum(c) || c == '-'; }

// The code points that browsers refuse in a domain (the URL Standard's
// forbidden domain code points): C0 controls, space, # % / : < > ? @ [ \ ] ^ |
// and DEL. Every one is ASCII; '_' is not among them.
constexpr bool is_forbidden_domain_code_point(unsigned long cp) noexcept {
  if (cp <= 0x20 || cp == 0x7F) return true;
  switch (cp) {
    case '#': case '%': case '/': case ':': case '<': case '>': case '?': case '@':
    case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace ravelin
