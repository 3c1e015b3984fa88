// Punycode's digit arithmetic, shared by the decoder and the encoders: the
// parameters, bias adaptation, thresholds, digit values, overflow-checked
// sums, and writing one generalised variable-length integer. Internal to the
// codec; nothing here throws: the overflow checks answer false.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "core/limits.hpp"

namespace ravelin {
namespace punycode_digits {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTmin = 1;
constexpr std::uint32_t kTmax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// The last step of adapt, (kBase * d) / (d + kSkew), for every d it can
// see: a table read instead of a division by a variable, once per code point.
constexpr std::uint32_t kAdaptTailMax = ((kBase - kTmin) * kTmax) / 2;
struct AdaptTail {
  std::uint8_t of[kAdaptTailMax + 1];
  constexpr AdaptTail() : of() {
    for (std::uint32_t d = 0; d <= kAdaptTailMax; ++d) {
      of[d] = static_cast<std::uint8_t>((kBase * d) / (d + kSkew));
    }
  }
};
inline constexpr AdaptTail adapt_tail;

// delta / numpoints for the short labels of real names, by a multiplication:
// with m = ceil(2^32 / d), (n * m) >> 32 is n / d exactly while
// n * (m * d - 2^32) < 2^32, which holds for every d up to 64 and n below
// 2^26 (m * d - 2^32 is below d).
constexpr std::uint64_t kReciprocalMaxDivisor = 64;
constexpr std::uint64_t kReciprocalMaxDividend = std::uint64_t{1} << 26;
struct Reciprocals {
  std::uint64_t of[kReciprocalMaxDivisor + 1];
  constexpr Reciprocals() : of() {
    for (std::uint64_t d = 1; d <= kReciprocalMaxDivisor; ++d) {
      of[d] = ((std::uint64_t{1} << 32) + d - 1) / d;
    }
  }
};
inline constexpr Reciprocals reciprocals;

// n / d for d >= 1, where d is a count of code points: the division by a
// variable that decoding and adaptation each make once per code point, the
// slowest step of either. A multiplication where it is exact, nothing where
// the quotient is 0 (most code points of a long label, where d has grown
// past any n), else 32-bit division where the values allow.
inline std::uint64_t divide_by_count(std::uint64_t n, std::uint64_t d) noexcept {
  if (n < kReciprocalMaxDividend && d <= kReciprocalMaxDivisor) {
    return (n * reciprocals.of[d]) >> 32;
  }
  if (n < d) return 0;
  if (n <= kMax32 && d <= kMax32) {
    return static_cast<std::uint32_t>(n) / static_cast<std::uint32_t>(d);
  }
  return n / d;
}

inline std::uint32_t adapt(std::uint64_t delta, std::uint64_t numpoints, bool first) noexcept {
  delta = first ? delta / kDamp : delta / 2;
  delta += divide_by_count(delta, numpoints);
  std::uint32_t k = 0;
  while (delta > kAdaptTailMax) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + adapt_tail.of[delta];
}

// Clamped rather than tested case by case, so that it compiles to
// conditional moves: which case holds changes from digit to digit.
inline std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) noexcept {
  const std::uint32_t above = k > bias ? k - bias : 0;
  return std::min(std::max(above, kTmin), kTmax);
}

// The most digits a number below 2^64 takes: every digit but the last
// divides what remains by 36 - t, at least 10, so a number q takes at most
// floor(log10(q)) + 2 digits.
constexpr std::size_t kMaxDigits = 21;

// Digits are written from a table without a range check: write_digits only
// writes t + (rest % (36 - t)) <= 35 and a last digit q < t <= 26.
inline char encode_digit(std::uint32_t value) noexcept {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  return kDigits[value];
}

// Digit values by byte, kBase for a byte that is no digit: one table read
// where three range tests would branch on whether the digit is a letter.
struct DigitValues {
  std::uint8_t of[256];
  constexpr DigitValues() : of() {
    for (std::uint32_t c = 0; c < 256; ++c) {
      of[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z'   ? c - 'a'
                                        : c >= 'A' && c <= 'Z' ? c - 'A'
                                        : c >= '0' && c <= '9' ? c - '0' + 26
                                                               : kBase);
    }
  }
};
inline constexpr DigitValues digit_values;

// delta += amount; false, leaving delta alone, where the sum passes 64 bits.
[[nodiscard]] inline bool add_checked(std::uint64_t& delta, std::uint64_t amount) noexcept {
  if (amount > kMax64 - delta) return false;
  delta += amount;
  return true;
}

// delta += (h + 1) * (m - n), the jump to the next code point value; false
// where that passes 64 bits.
[[nodiscard]] inline bool add_scaled(std::uint64_t& delta, std::uint64_t h, std::uint32_t m,
                                     std::uint32_t n) noexcept {
  const std::uint64_t factor = h + 1;
  const std::uint64_t gap = m - n;
  if (gap != 0 && factor > kMax64 / gap) return false;
  return add_checked(delta, factor * gap);
}

// q / (36 - t): the thresholds met most often, tmin and tmax, get constant
// divisors, which compile to multiplications.
template <typename Int>
Int divide_by_weight_step(Int q, std::uint32_t t) noexcept {
  if (t == kTmin) return q / (kBase - kTmin);
  if (t == kTmax) return q / (kBase - kTmax);
  return q / (kBase - t);
}

// Writes the digits of q up to the last one at text, moving text past them;
// returns false, leaving q and k where they are, as soon as a 64-bit q fits
// 32 bits.
template <typename Int>
bool write_digits(char*& text, Int& q, std::uint32_t& k, std::uint32_t bias) noexcept {
  for (;; k += kBase) {
    if (sizeof(Int) > 4 && q <= kMax32) return false;
    const std::uint32_t t = threshold(k, bias);
    if (q < t) return true;
    const Int rest = q - t;
    const Int next = divide_by_weight_step(rest, t);
    *text++ = encode_digit(t + static_cast<std::uint32_t>(rest - next * (kBase - t)));
    q = next;
  }
}

// Writes the number q at text, which has room for kMaxDigits, and returns
// the end of what it wrote.
inline char* write_number(char* text, std::uint64_t q, std::uint32_t bias) noexcept {
  std::uint32_t k = kBase;
  // A 64-bit q is written only until it fits 32 bits, which is nearly always
  // from the start; 32-bit arithmetic gives the rest of the same digits.
  write_digits(text, q, k, bias);
  auto small = static_cast<std::uint32_t>(q);
  write_digits(text, small, k, bias);
  *text++ = encode_digit(small);
  return text;
}

// Appended digit by digit: most numbers of a long label take one or two
// digits, for which append's length handling costs more than push_back.
inline void write_number(std::string& out, std::uint64_t q, std::uint32_t bias) {
  char digits[kMaxDigits];
  const char* end = write_number(digits, q, bias);
  for (const char* digit = digits; digit != end; ++digit) out.push_back(*digit);
}

// The prefix, the basic code points as written and the delimiter. Returns
// their count; the reserve is a guess that fits typical labels in one go.
inline std::uint64_t begin_output(const std::uint32_t* points, std::size_t size, std::string& out) {
  std::uint64_t basic = 0;
  for (std::size_t i = 0; i < size; ++i) basic += points[i] < kInitialN;
  out.reserve(out.size() + ace_prefix_length + basic + 1 + 3 * (size - basic));
  out.append(ace_prefix);
  for (std::size_t i = 0; i < size; ++i) {
    if (points[i] < kInitialN) out.push_back(static_cast<char>(points[i]));
  }
  if (basic > 0) out.push_back(kDelimiter);
  return basic;
}


inline std::uint64_t popcount(std::uint64_t word) noexcept {
#if defined(__POPCNT__)
  return static_cast<std::uint64_t>(__builtin_popcountll(word));
#else
  // Without the instruction, the compiler's builtin is a library call.
  word = word - ((word >> 1) & 0x5555555555555555u);
  word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return (word * 0x0101010101010101u) >> 56;
#endif
}

}  // namespace punycode_digits
}  // namespace ravelin
