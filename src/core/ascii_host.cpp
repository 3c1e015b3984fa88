#include "core/ascii_host.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__)
#define RAVELIN_ASCII_HOST_SSE2 1
#include <emmintrin.h>
#endif

#include "core/ascii.hpp"
#include "core/limits.hpp"

namespace ravelin {

namespace {

// What one byte can be in a name that is its own normal form (or is once
// lowered); everything else, non-ASCII included, makes the verdict "other".
enum : unsigned char { plain_byte = 0, upper_byte = 1, dot_byte = 2, other_byte = 4 };

struct ByteKinds {
  unsigned char kind[256];
  constexpr ByteKinds() : kind() {
    for (int c = 0; c < 256; ++c) {
      unsigned char k = other_byte;
      if (is_ascii_lower(c) || is_ascii_digit(c) || c == '-') k = plain_byte;
      if (is_ascii_upper(c)) k = upper_byte;
      if (c == '.') k = dot_byte;
      kind[c] = k;
    }
  }
};
constexpr ByteKinds byte_kinds;

// A label that normalisation would write back as it stands: not empty, not
// "xn--" in any case (those are decoded), and within the rules asked for.
bool plain_label(const char* label, std::size_t length, AsciiHostRules rules) noexcept {
  if (length == 0) return false;
  const bool dashes_at_3_4 = length >= 4 && label[2] == '-' && label[3] == '-';
  if (dashes_at_3_4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n') return false;
  if (rules.check_hyphens && (label[0] == '-' || label[length - 1] == '-' || dashes_at_3_4)) {
    return false;
  }
  return !(rules.verify_dns_length && length > max_dns_label_bytes);
}

AsciiHostVerdict scalar_verdict(const char* text, std::size_t end, AsciiHostRules rules) noexcept {
  unsigned seen = 0;
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned kind = byte_kinds.kind[static_cast<unsigned char>(text[i])];
    if (kind >= dot_byte) {
      if (kind != dot_byte) return AsciiHostVerdict::other;
      if (!plain_label(text + label_start, i - label_start, rules)) return AsciiHostVerdict::other;
      label_start = i + 1;
    }
    seen |= kind;
  }
  if (!plain_label(text + label_start, end - label_start, rules)) return AsciiHostVerdict::other;
  return (seen & upper_byte) != 0 ? AsciiHostVerdict::lowered : AsciiHostVerdict::unchanged;
}

#if RAVELIN_ASCII_HOST_SSE2
// Hosts of up to 64 bytes, nearly all of them, are classified 16 bytes at a
// time into bit masks of dots, hyphens and capitals, and the label rules are
// read off the masks.
constexpr std::size_t mask_bits = 64;

// Short hosts are assembled in registers: a padded copy in memory would
// stall the vector load behind the byte stores. 'a' is plain, so the padding
// changes no mask. x86 is little-endian: byte i of the text is byte i of the
// word.
constexpr long long padding_word = 0x6161616161616161LL;

inline long long word(const char* text) noexcept {
  long long w;
  std::memcpy(&w, text, sizeof w);
  return w;
}

// Bytes [0, n) of text, n from 1 to 8, padded.
inline long long partial_word(const char* text, std::size_t n) noexcept {
  if (n == 8) return word(text);
  std::uint64_t w;
  if (n >= 4) {
    // Two overlapping 4-byte loads; the overlap holds the same bytes twice.
    std::uint32_t low, high;
    std::memcpy(&low, text, 4);
    std::memcpy(&high, text + n - 4, 4);
    w = low | (std::uint64_t{high} << (8 * (n - 4)));
  } else {
    w = 0;
    for (std::size_t i = 0; i < n; ++i) {
      w |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
  }
  w |= static_cast<std::uint64_t>(padding_word) << (8 * n);
  return static_cast<long long>(w);
}

inline unsigned kind_masks(__m128i v, unsigned& dots, unsigned& hyphens, unsigned& uppers) {
  // Bytes from 0x80 up are negative here, so they fall in no range.
  const auto in_range = [v](char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  const __m128i lower = in_range('a', 'z');
  const __m128i upper = in_range('A', 'Z');
  const __m128i digit = in_range('0', '9');
  const __m128i hyphen = _mm_cmpeq_epi8(v, _mm_set1_epi8('-'));
  const __m128i dot = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  const __m128i allowed =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(lower, upper), digit), _mm_or_si128(hyphen, dot));
  dots = static_cast<unsigned>(_mm_movemask_epi8(dot));
  hyphens = static_cast<unsigned>(_mm_movemask_epi8(hyphen));
  uppers = static_cast<unsigned>(_mm_movemask_epi8(upper));
  return static_cast<unsigned>(_mm_movemask_epi8(allowed));
}

AsciiHostVerdict masked_verdict(const char* text, std::size_t end, AsciiHostRules rules) noexcept {
  std::uint64_t dots = 0;
  std::uint64_t hyphens = 0;
  std::uint64_t uppers = 0;
  const auto add_block = [&](__m128i v, std::size_t offset) {
    unsigned d, h, u;
    if (kind_masks(v, d, h, u) != 0xFFFFu) return false;
    dots |= std::uint64_t{d} << offset;
    hyphens |= std::uint64_t{h} << offset;
    uppers |= std::uint64_t{u} << offset;
    return true;
  };
  if (end < 16) {
    const __m128i v = end <= 8 ? _mm_set_epi64x(padding_word, partial_word(text, end))
                               : _mm_set_epi64x(partial_word(text + 8, end - 8), word(text));
    if (!add_block(v, 0)) return AsciiHostVerdict::other;
  }
  // The last block overlaps the one before it rather than reading past the
  // end; the masks are or-ed, so the overlap is harmless.
  for (std::size_t offset = 0; end >= 16; offset += 16) {
    if (offset + 16 > end) offset = end - 16;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + offset));
    if (!add_block(v, offset)) return AsciiHostVerdict::other;
    if (offset + 16 == end) break;
  }

  // Empty labels: first, last, or two dots in a row.
  if ((dots & 1) != 0 || ((dots >> (end - 1)) & 1) != 0 || (dots & (dots >> 1)) != 0) {
    return AsciiHostVerdict::other;
  }
  const std::uint64_t starts = 1 | (dots << 1);
  // Labels of at least four bytes with hyphens third and fourth: bit s + 2
  // for the label starting at s.
  std::uint64_t dashes_at_3_4 = hyphens & (hyphens >> 1) & (starts << 2) & ~(dots << 1);
  if (rules.check_hyphens) {
    const std::uint64_t last_bytes = (dots >> 1) | (std::uint64_t{1} << (end - 1));
    if (dashes_at_3_4 != 0 || (hyphens & (starts | last_bytes)) != 0)
      return AsciiHostVerdict::other;
  }
  while (dashes_at_3_4 != 0) {
    const char* label = text + (__builtin_ctzll(dashes_at_3_4) - 2);
    if ((label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n') return AsciiHostVerdict::other;
    dashes_at_3_4 &= dashes_at_3_4 - 1;
  }
  // Only one label can pass 63 bytes in 64.
  if (rules.verify_dns_length && end > max_dns_label_bytes && dots == 0)
    return AsciiHostVerdict::other;
  return uppers != 0 ? AsciiHostVerdict::lowered : AsciiHostVerdict::unchanged;
}
#endif

}  // namespace

AsciiHostVerdict ascii_host_verdict(const char* text, std::size_t size,
                                    AsciiHostRules rules) noexcept {
  if (size == 0) return AsciiHostVerdict::other;
  // A single trailing '.' marks the root; the label before it must not be
  // empty, which the label rules see like any other.
  const std::size_t end = text[size - 1] == '.' ? size - 1 : size;
  if (end == 0) return AsciiHostVerdict::other;
  if (rules.verify_dns_length && end > max_dns_name_bytes) return AsciiHostVerdict::other;
#if RAVELIN_ASCII_HOST_SSE2
  if (end <= mask_bits) return masked_verdict(text, end, rules);
#endif
  return scalar_verdict(text, end, rules);
}

void lower_ascii(const char* text, std::size_t size, char* out) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
  }
}

}  // namespace ravelin
