// The encoder for long labels whose code points from U+0080 up take few
// distinct values (a word repeated, a run of marks, what mapping makes of a
// few characters): RFC 3492's own loop, one pass over the label per value
// in rising order, counting the smaller code points between its
// occurrences. It needs no memory beyond the output, where ordering the code
// points would need several bytes each, and with few values the passes cost
// less than the ordering. Internal to the codec and to the host pipeline,
// which also runs it on labels it holds in a compact form: Points is any
// type whose operator[] gives the code point at a position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cancel.hpp"
#include "punycode/digits.hpp"

#if defined(__SSE2__) && defined(__GNUC__)
#define RAVELIN_ENCODE_FEW_SSE2 1
#include <emmintrin.h>
#endif

namespace ravelin {
namespace punycode_digits {

// Past this many values, ordering the code points costs less than a pass per
// value.
constexpr std::size_t kFewValuesMax = 16;

// The distinct values from kInitialN up of points[0, size), in rising order,
// in values; returns their count, or kFewValuesMax + 1 as soon as there are
// more. basic gets the count of the code points below kInitialN.
template <class Points>
std::size_t few_values(const Points& points, std::size_t size,
                       std::uint32_t (&values)[kFewValuesMax], std::uint64_t& basic) {
  // A value already seen is found in one probe of a small table, so that a
  // label cycling through its values (as an expansion does) costs one probe
  // per code point.
  constexpr unsigned kSlotBits = 6;
  std::uint32_t seen[std::size_t{1} << kSlotBits] = {};
  std::size_t count = 0;
  basic = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t c = points[i];
    if (c < kInitialN) {
      ++basic;
      continue;
    }
    std::uint32_t& slot = seen[(c * 0x9E3779B1u) >> (32 - kSlotBits)];
    if (slot == c) continue;
    slot = c;
    if (std::find(values, values + count, c) != values + count) continue;
    if (count == kFewValuesMax) return kFewValuesMax + 1;
    values[count++] = c;
  }
  std::sort(values, values + count);
  return count;
}

// The position of the first code point equal to m in points[i, to), or to,
// adding to smaller the count of those below m before it.
template <class Points>
std::size_t scan_to(const Points& points, std::size_t i, std::size_t to, std::uint32_t m,
                    std::uint64_t& smaller) {
  for (; i < to; ++i) {
    const std::uint32_t c = points[i];
    if (c == m) break;
    smaller += c < m;
  }
  return i;
}

#if RAVELIN_ENCODE_FEW_SSE2
// The same over 32-bit code points, four at a time: most of a pass is
// counting, and an occurrence is found by its mask.
inline std::size_t scan_to(const std::uint32_t* const& points, std::size_t i, std::size_t to,
                           std::uint32_t m, std::uint64_t& smaller) {
  static constexpr std::uint8_t bits_set[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  // Unsigned order as signed order, every value moved by 2^31.
  const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i equal = _mm_set1_epi32(static_cast<int>(m));
  const __m128i below = _mm_set1_epi32(static_cast<int>(m ^ 0x80000000u));
  for (; to - i >= 4; i += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(points + i));
    const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, equal)));
    const int less = _mm_movemask_ps(
        _mm_castsi128_ps(_mm_cmplt_epi32(_mm_xor_si128(four, flip), below)));
    if (found != 0) {
      const int at = __builtin_ctz(static_cast<unsigned>(found));
      smaller += bits_set[less & ((1 << at) - 1)];
      return i + static_cast<std::size_t>(at);
    }
    smaller += bits_set[less];
  }
  for (; i < to; ++i) {
    const std::uint32_t c = points[i];
    if (c == m) break;
    smaller += c < m;
  }
  return i;
}
#endif

// Digits written on the stack and appended to out a few hundred at a time,
// so that writing one costs no call and out's fields stay out of the loop.
class DigitBuffer {
 public:
  explicit DigitBuffer(std::string& out) noexcept : out_(out) {}
  DigitBuffer(const DigitBuffer&) = delete;
  DigitBuffer& operator=(const DigitBuffer&) = delete;

  // The number q under bias: one digit without the general loop where the
  // first threshold is kTmax (bias at most kBase - kTmax) and q is below it,
  // as nearly every number of a repetitive label is.
  void number(std::uint64_t q, std::uint32_t bias) {
    if (size_ > sizeof digits_ - kMaxDigits) flush();
    if (q < kTmax && bias <= kBase - kTmax) {
      digits_[size_++] = encode_digit(static_cast<std::uint32_t>(q));
      return;
    }
    size_ = static_cast<std::size_t>(write_number(digits_ + size_, q, bias) - digits_);
  }
  void repeat(char digit, std::size_t count) {
    flush();
    out_.append(count, digit);
  }
  void flush() {
    out_.append(digits_, size_);
    size_ = 0;
  }

 private:
  std::string& out_;
  char digits_[512];
  std::size_t size_ = 0;
};

// Appends "xn--", the basic code points as written, the delimiter if there
// were any, and the Punycode digits of points[0, size), whose code points
// from kInitialN up take the count values of values (rising, as few_values
// gives them); basic is the count of the others. Returns false where a delta
// passes 64 bits, having appended part of the form.
template <class Points>
bool encode_few(const Points& points, std::size_t size, std::uint64_t basic,
                const std::uint32_t* values, std::size_t count, std::string& out) {
  // As the sorted encoder reserves: room for most labels' form at once, so
  // that a long one is not copied as it grows.
  out.reserve(out.size() + ace_prefix_length + basic + 1 + 3 * (size - basic));
  out.append(ace_prefix);
  if (basic != 0) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t c = points[i];
      if (c < kInitialN) out.push_back(static_cast<char>(c));
    }
    out.push_back(kDelimiter);
  }
  const Points& label = points;
  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  for (std::size_t v = 0; v < count; ++v) {
    const std::uint32_t m = values[v];
    if (!add_scaled(delta, h, m, n)) return false;
    n = m;
    // The smaller code points since the last occurrence, added to delta only
    // at the next one, so that the sum is checked once per number.
    std::uint64_t smaller = 0;
    bool failed = false;
    for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
      if (failed) return;
      // The state in locals of its own, which the digits written cannot
      // touch, so that the loop keeps them in registers.
      const Points code_points = label;
      std::uint64_t less = smaller;
      std::uint64_t number = delta;
      std::uint64_t written = h;
      std::uint32_t adapted = bias;
      DigitBuffer digits(out);
      for (std::size_t i = from;; ++i) {
        i = scan_to(code_points, i, to, m, less);
        if (i == to) break;
        if (!add_checked(number, less)) {
          failed = true;
          break;
        }
        digits.number(number, adapted);
        adapted = adapt(number, written + 1, written == basic);
        number = 0;
        less = 0;
        ++written;
        // Occurrences right after it (a run of one mark, say) have nothing
        // between them: each number is 0, the digit 'a', and adapting to 0
        // gives a bias of 0.
        if (i + 1 < to && code_points[i + 1] == m) {
          std::size_t run = 1;
          while (i + 1 + run < to && code_points[i + 1 + run] == m) ++run;
          digits.repeat('a', run);
          adapted = 0;
          written += run;
          i += run;
        }
      }
      digits.flush();
      smaller = less;
      delta = number;
      h = written;
      bias = adapted;
    });
    if (failed || !add_checked(delta, smaller) || !add_checked(delta, 1)) return false;
    ++n;
  }
  return true;
}

}  // namespace punycode_digits
}  // namespace ravelin
