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
// The value of an ASCII hex digit of either case, or -1 for anything else.
constexpr int ascii_hex_value(unsigned char c) noexcept {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace ascii_detail {

// One bit per code point below 128, in two words: a test that is small
// enough to be inlined in the mapping loop, which asks for every code point.
constexpr unsigned long long forbidden_bits(unsigned from) noexcept {
  unsigned long long bits = 0;
  for (unsigned cp = from; cp < from + 64; ++cp) {
    bool forbidden = cp <= 0x20 || cp == 0x7F;
    for (const char c : {'#', '%', '/', ':', '<', '>', '?', '@', '[', '\\', ']', '^', '|'}) {
      forbidden = forbidden || cp == static_cast<unsigned>(c);
    }
    if (forbidden) bits |= 1ull << (cp - from);
  }
  return bits;
}
constexpr unsigned long long forbidden_below_64 = forbidden_bits(0);
constexpr unsigned long long forbidden_from_64 = forbidden_bits(64);

}  // namespace ascii_detail

// The code points that browsers refuse in a domain (the URL Standard's
// forbidden domain code points): C0 controls, space, # % / : < > ? @ [ \ ] ^ |
// and DEL. Every one is ASCII; '_' is not among them.
constexpr bool is_forbidden_domain_code_point(unsigned long cp) noexcept {
  if (cp < 64) return (ascii_detail::forbidden_below_64 >> cp) & 1;
  if (cp < 128) return (ascii_detail::forbidden_from_64 >> (cp - 64)) & 1;
  return false;
}

}  // namespace ravelin
