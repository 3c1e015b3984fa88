#include "core/ascii_host.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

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
constexpr std::string_view dot_ace_prefix = ".xn--";

// Nearly every host is letters and digits with single dots and hyphens
// between them. The vector scan answers exactly those: every byte allowed, no
// two separators ('.' or '-') side by side, none first or last. Such a name
// has no empty label, no hyphen at either end of a label and no "--"
// anywhere, so no label rule can fail, and within 63 bytes no label is too
// long: the rules cost nothing per label. Any other name, rare in logs, is
// left to the scalar scan, which knows every rule; a byte that may not stand
// in a plain name at all settles the answer at once.

// Bytes b with low <= b < low + count, by one add and one signed compare:
// SSE2 has no unsigned byte compare, so the range is moved to start at -128.
// The test is exact in 8 bits, so bytes from 0x80 up fall in none of the
// ranges here, which all end below 0x80.
inline __m128i in_range(__m128i v, unsigned char low, unsigned char count) noexcept {
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(count - 0x80)));
}

// The text is gathered into vectors of lanes (4, 8 or 16 bytes) that each
// hold consecutive bytes; lanes overlap rather than read past the end, and
// by at least one byte, so that every pair of neighbours sits in one lane.
enum class Lane { bytes4, bytes8, bytes16 };

// What the vectors seen so far hold: whether every byte is allowed, whether
// any is a capital, whether any separator has a separator after it.
struct Scan {
  __m128i allowed = _mm_set1_epi8(-1);
  __m128i upper = _mm_setzero_si128();
  __m128i paired = _mm_setzero_si128();

  template <Lane lane>
  void add(__m128i v) noexcept {
    // Setting bit 0x20 lowers A-Z and maps no other byte into a-z.
    const __m128i letter = in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
    // '-', '.', '/' and the digits are one run, 0x2D to 0x39; '/' is taken out.
    const __m128i run = in_range(v, '-', '9' - '-' + 1);
    const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('/'));
    allowed = _mm_and_si128(allowed, _mm_or_si128(letter, _mm_andnot_si128(slash, run)));
    upper = _mm_or_si128(upper, in_range(v, 'A', 26));
    // '-' and '.' are neighbours, 0x2D and 0x2E. A shift within the lane
    // brings each byte's right neighbour over it; the lane's last byte meets
    // the zero shifted in.
    const __m128i separator = in_range(v, '-', 2);
    __m128i next;
    if (lane == Lane::bytes4) {
      next = _mm_srli_epi32(separator, 8);
    } else if (lane == Lane::bytes8) {
      next = _mm_srli_epi64(separator, 8);
    } else {
      next = _mm_srli_si128(separator, 1);
    }
    paired = _mm_or_si128(paired, _mm_and_si128(separator, next));
  }

  AsciiHostVerdict verdict(const char* text, std::size_t end, AsciiHostRules rules) const noexcept {
    if (_mm_movemask_epi8(allowed) != 0xFFFF) return AsciiHostVerdict::other;
    const auto separator = [](char c) { return static_cast<unsigned char>(c - '-') < 2; };
    if ((_mm_movemask_epi8(paired) != 0) | separator(text[0]) | separator(text[end - 1])) {
      // Most names with "--" hold an "xn--" label, which is never plain:
      // those in lower case, by far the most, are found without the scan.
      const std::string_view name(text, end);
      if (name.compare(0, ace_prefix_length, ace_prefix) == 0 ||
          name.find(dot_ace_prefix) != std::string_view::npos) {
        return AsciiHostVerdict::other;
      }
      return scalar_verdict(text, end, rules);
    }
    return _mm_movemask_epi8(upper) != 0 ? AsciiHostVerdict::lowered
                                         : AsciiHostVerdict::unchanged;
  }
};

inline __m128i load8(const char* text) noexcept {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
}

inline __m128i load4(const char* text) noexcept {
  std::int32_t w;
  std::memcpy(&w, text, sizeof w);
  return _mm_cvtsi32_si128(w);
}

// 4 to 7 bytes: [0, 4) and [end - 4, end) in two 4-byte lanes; the upper half
// holds 'a', which is plain and changes nothing.
AsciiHostVerdict verdict_4_to_7(const char* text, std::size_t end,
                                AsciiHostRules rules) noexcept {
  Scan scan;
  const __m128i pad = _mm_set1_epi8('a');
  scan.add<Lane::bytes4>(_mm_unpacklo_epi64(_mm_unpacklo_epi32(load4(text), load4(text + end - 4)), pad));
  return scan.verdict(text, end, rules);
}

// 8 to 29 bytes, most hosts: four 8-byte lanes starting 0, 7 and 14 bytes in
// (or earlier, on short hosts) and 8 bytes before the end. The same loads for
// every length, with no branch on it: lengths vary from host to host, and
// such a branch would be mispredicted as often as taken.
AsciiHostVerdict verdict_8_to_29(const char* text, std::size_t end,
                                 AsciiHostRules rules) noexcept {
  const std::size_t last = end - 8;
  const std::size_t second = last < 7 ? last : 7;
  const std::size_t third = last < 14 ? last : 14;
  Scan scan;
  scan.add<Lane::bytes8>(_mm_unpacklo_epi64(load8(text), load8(text + second)));
  scan.add<Lane::bytes8>(_mm_unpacklo_epi64(load8(text + third), load8(text + last)));
  return scan.verdict(text, end, rules);
}

// 30 to 63 bytes: 16-byte lanes 15 bytes apart, the last one ending at the end.
AsciiHostVerdict verdict_30_to_63(const char* text, std::size_t end,
                                  AsciiHostRules rules) noexcept {
  Scan scan;
  for (std::size_t offset = 0;; offset += 15) {
    if (offset + 16 > end) offset = end - 16;
    scan.add<Lane::bytes16>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + offset)));
    if (offset + 16 == end) break;
  }
  return scan.verdict(text, end, rules);
}

// A-Z lowered: bit 0x20 added to capitals only.
inline __m128i lowered(__m128i v) noexcept {
  return _mm_or_si128(v, _mm_and_si128(in_range(v, 'A', 26), _mm_set1_epi8(0x20)));
}

inline void store8(char* out, __m128i v) noexcept {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
}

inline void store4(char* out, __m128i v) noexcept {
  const std::int32_t w = _mm_cvtsi128_si32(v);
  std::memcpy(out, &w, sizeof w);
}
#endif

}  // namespace

namespace {

// Where the labels end: before a single trailing '.' (the root), whose label
// must not be empty, which the label rules see like any other. 0 when the
// name cannot be plain whatever its labels hold.
std::size_t labels_end(const char* text, std::size_t size, AsciiHostRules rules) noexcept {
  if (size == 0) return 0;
  const std::size_t end = text[size - 1] == '.' ? size - 1 : size;
  if (rules.verify_dns_length && end > max_dns_name_bytes) return 0;
  return end;
}

}  // namespace

AsciiHostVerdict ascii_host_verdict(const char* text, std::size_t size,
                                    AsciiHostRules rules) noexcept {
  const std::size_t end = labels_end(text, size, rules);
  if (end == 0) return AsciiHostVerdict::other;
#if RAVELIN_ASCII_HOST_SSE2
  // Unsigned wrap-around makes each range one compare.
  if (end - 8 <= 29 - 8) return verdict_8_to_29(text, end, rules);
  if (end - 30 <= 63 - 30) return verdict_30_to_63(text, end, rules);
  if (end - 4 <= 7 - 4) return verdict_4_to_7(text, end, rules);
#endif
  return scalar_verdict(text, end, rules);
}

AsciiHostVerdict ascii_host_verdict_scalar(const char* text, std::size_t size,
                                           AsciiHostRules rules) noexcept {
  const std::size_t end = labels_end(text, size, rules);
  if (end == 0) return AsciiHostVerdict::other;
  return scalar_verdict(text, end, rules);
}

void lower_ascii(const char* text, std::size_t size, char* out) noexcept {
#if RAVELIN_ASCII_HOST_SSE2
  // Overlapping pieces as in the verdict. Every piece is read before any is
  // written, or (from 33 bytes) read after the ones before it are written:
  // either way lowering in place reads only bytes that are right already or
  // not yet written, and lowering a lowered byte changes nothing.
  if (size - 8 <= 32 - 8) {
    // Pieces at 0, 8, 16 and size - 8, or earlier on short hosts.
    const std::size_t last = size - 8;
    const std::size_t second = last < 8 ? last : 8;
    const std::size_t third = last < 16 ? last : 16;
    const __m128i a = lowered(_mm_unpacklo_epi64(load8(text), load8(text + second)));
    const __m128i b = lowered(_mm_unpacklo_epi64(load8(text + third), load8(text + last)));
    store8(out, a);
    store8(out + second, _mm_unpackhi_epi64(a, a));
    store8(out + third, b);
    store8(out + last, _mm_unpackhi_epi64(b, b));
    return;
  }
  if (size > 32) {
    for (std::size_t offset = 0;; offset += 16) {
      if (offset + 16 > size) offset = size - 16;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + offset));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + offset), lowered(v));
      if (offset + 16 == size) return;
    }
  }
  if (size >= 4) {
    const __m128i v = lowered(_mm_unpacklo_epi32(load4(text), load4(text + size - 4)));
    store4(out, v);
    store4(out + size - 4, _mm_srli_si128(v, 4));
    return;
  }
#endif
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
  }
}

}  // namespace ravelin
