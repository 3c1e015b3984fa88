// Punycode's digit arithmetic, shared by the decoder and the encoders: the
// parameters, bias adaptation, thresholds, digit values, overflow-checked
// sums, and writing one generalised variable-length integer. Internal to the
// codec; every failure throws RavelinError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "core/errors.hpp"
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

inline std::uint32_t adapt(std::uint64_t delta, std::uint64_t numpoints, bool first) noexcept {
  delta = first ? delta / kDamp : delta / 2;
  // Division by a variable is the slowest step of decoding and encoding a
  // label, done once per code point: a multiplication where it is exact,
  // nothing where the quotient is 0 (most code points of a long label, where
  // numpoints has grown past any delta), else 32-bit division where the
  // values allow.
  if (delta < kReciprocalMaxDividend && numpoints <= kReciprocalMaxDivisor) {
    delta += (delta * reciprocals.of[numpoints]) >> 32;
  } else if (delta < numpoints) {
  } else if (delta <= kMax32 && numpoints <= kMax32) {
    delta += static_cast<std::uint32_t>(delta) / static_cast<std::uint32_t>(numpoints);
  } else {
    delta += delta / numpoints;
  }
  std::uint32_t k = 0;
  while (delta > kAdaptTailMax) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + adapt_tail.of[delta];
}

inline std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) noexcept {
  if (k <= bias) return kTmin;
  if (k >= bias + kTmax) return kTmax;
  return k - bias;
}

inline char encode_digit(std::uint64_t value) {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  if (value >= kBase) throw_error(ErrorCode::invalid_punycode_digit);
  return kDigits[value];
}

inline std::uint32_t decode_digit(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  throw_error(ErrorCode::invalid_punycode_digit);
}

inline void add_checked(std::uint64_t& delta, std::uint64_t amount) {
  if (amount > kMax64 - delta) throw_error(ErrorCode::punycode_overflow);
  delta += amount;
}

// delta += (h + 1) * (m - n), the jump to the next code point value.
inline void add_scaled(std::uint64_t& delta, std::uint64_t h, std::uint32_t m, std::uint32_t n) {
  const std::uint64_t factor = h + 1;
  const std::uint64_t gap = m - n;
  if (gap != 0 && factor > kMax64 / gap) throw_error(ErrorCode::punycode_overflow);
  add_checked(delta, factor * gap);
}

// q / (36 - t): the thresholds met most often, tmin and tmax, get constant
// divisors, which compile to multiplications.
template <typename Int>
Int divide_by_weight_step(Int q, std::uint32_t t) noexcept {
  if (t == kTmin) return q / (kBase - kTmin);
  if (t == kTmax) return q / (kBase - kTmax);
  return q / (kBase - t);
}

// Writes the digits of q up to the last one; returns false, leaving q and k
// where they are, as soon as a 64-bit q fits 32 bits.
template <typename Int>
bool write_digits(std::string& out, Int& q, std::uint32_t& k, std::uint32_t bias) {
  for (;; k += kBase) {
    if (sizeof(Int) > 4 && q <= kMax32) return false;
    const std::uint32_t t = threshold(k, bias);
    if (q < t) return true;
    const Int rest = q - t;
    const Int next = divide_by_weight_step(rest, t);
    out.push_back(encode_digit(t + (rest - next * (kBase - t))));
    q = next;
  }
}

inline void write_number(std::string& out, std::uint64_t q, std::uint32_t bias) {
  std::uint32_t k = kBase;
  if (!write_digits(out, q, k, bias)) {
    // 32-bit arithmetic once the value fits, which is nearly always from the
    // start; the digits are the same.
    auto small = static_cast<std::uint32_t>(q);
    write_digits(out, small, k, bias);
    q = small;
  }
  out.push_back(encode_digit(q));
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
