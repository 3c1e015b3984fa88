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

// Appends the number q under bias: one digit without the general loop where
// the first threshold is kTmax (bias at most kBase - kTmax) and q is below
// it, as nearly every number of a repetitive label is.
inline void append_number(std::string& out, std::uint64_t q, std::uint32_t bias) {
  if (q < kTmax && bias <= kBase - kTmax) {
    out.push_back(encode_digit(static_cast<std::uint32_t>(q)));
    return;
  }
  write_number(out, q, bias);
}

// Appends "xn--", the basic code points as written, the delimiter if there
// were any, and the Punycode digits of points[0, size), whose code points
// from kInitialN up take the count values of values (rising, as few_values
// gives them); basic is the count of the others. Returns false where a delta
// passes 64 bits, having appended part of the form.
template <class Points>
bool encode_few(const Points& points, std::size_t size, std::uint64_t basic,
                const std::uint32_t* values, std::size_t count, std::string& out) {
  out.append(ace_prefix);
  if (basic != 0) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t c = points[i];
      if (c < kInitialN) out.push_back(static_cast<char>(c));
    }
    out.push_back(kDelimiter);
  }
  // A copy of its own, which the writes to out cannot touch: the scan then
  // keeps it in registers.
  const Points label = points;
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
      for (std::size_t i = from; !failed; ++i) {
        // The scan to the next occurrence writes nothing.
        std::uint32_t c = 0;
        for (; i < to; ++i) {
          c = label[i];
          if (c == m) break;
          smaller += c < m;
        }
        if (i == to) return;
        if (!add_checked(delta, smaller)) {
          failed = true;
          return;
        }
        append_number(out, delta, bias);
        bias = adapt(delta, h + 1, h == basic);
        delta = 0;
        smaller = 0;
        ++h;
      }
    });
    if (failed || !add_checked(delta, smaller) || !add_checked(delta, 1)) return false;
    ++n;
  }
  return true;
}

}  // namespace punycode_digits
}  // namespace ravelin
