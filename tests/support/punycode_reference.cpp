/*
 * Encodes code points to Punycode labels and decodes them back in ways that tests can compare with
 * the codec. The reference encoder and decoder keep RFC 3492's running state (n, delta or i, bias)
 * in plain loops, while the other two functions call one particular encoder directly, whatever the
 * label's length. Failures surface as errors through throw_error, including where an encoder
 * merely returns false.
 */
#include "support/punycode_reference.hpp"

#include <cstddef>
#include <cstdint>

#include "core/errors.hpp"
#include "core/limits.hpp"
#include "punycode/digits.hpp"
#include "punycode/encode_few.hpp"
#include "punycode/encode_sorted.hpp"

namespace ravelin_test {

using namespace ravelin::punycode_digits;
using ravelin::ErrorCode;
using ravelin::throw_error;

std::string punycode_encode_reference(const ravelin::CodePoints& label) {
  std::string out;
  const std::uint32_t* const points = label.data();
  const std::size_t size = label.size();
  const std::uint64_t basic = begin_output(points, size, out);
  const std::uint64_t total = size;
  const std::uint32_t* const end = points + size;
  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  // h counts the code points already written, and those are the ones below n. Each round takes the
  // smallest remaining value m and writes all its occurrences. For "bücher", h starts at 5 and m
  // is 0xFC, so delta becomes (252 - 128) * 6 = 744.
  while (h < total) {
    bool found = false;
    std::uint32_t m = 0;
    for (const std::uint32_t* p = points; p != end; ++p) {
      if (*p >= n && (!found || *p < m)) {
        m = *p;
        found = true;
      }
    }
    if (!found) throw_error(ErrorCode::punycode_overflow);
    if (!add_scaled(delta, h, m, n)) throw_error(ErrorCode::punycode_overflow);
    n = m;
    for (const std::uint32_t* p = points; p != end; ++p) {
      // Each smaller code point passed is one more insertion position: the "b" of "bücher" raises
      // delta to 745, which is written as "kva".
      if (*p < n) {
        if (!add_checked(delta, 1)) throw_error(ErrorCode::punycode_overflow);
      } else if (*p == n) {
        write_number(out, delta, bias);
        // adapt has to see h before the increment, both for the new length h + 1 and for
        // recognising the first number written.
        bias = adapt(delta, h + 1, h == basic);
        delta = 0;
        ++h;
      }
    }
    if (!add_checked(delta, 1)) throw_error(ErrorCode::punycode_overflow);
    ++n;
  }
  return out;
}

std::string punycode_encode_with_sorted_encoder(const ravelin::CodePoints& points) {
  std::string out;
  if (!encode_sorted(points.data(), points.size(), out)) throw_error(ErrorCode::punycode_overflow);
  return out;
}

std::string punycode_encode_with_few_values_encoder(const ravelin::CodePoints& points) {
  std::uint32_t values[kFewValuesMax];
  std::uint64_t basic = 0;
  const std::size_t count = few_values(points.data(), points.size(), values, basic);
  // values has room for kFewValuesMax entries, so a larger count must be refused before encode_few
  // reads the array.
  if (count > kFewValuesMax) throw_error(ErrorCode::label_length_limit);
  std::string out;
  if (!encode_few(points.data(), points.size(), basic, values, count, out)) {
    throw_error(ErrorCode::punycode_overflow);
  }
  return out;
}

}  // namespace ravelin_test

namespace ravelin_test {

// Digit by digit with a division for every overflow test and no table, so
// that it shares nothing with the production decoder but the constants and
// adapt (which the encoders' tests already hold to RFC 3492's samples).
ravelin::CodePoints punycode_decode_reference(const std::string& label) {
  constexpr std::uint64_t kMax64 = ~std::uint64_t{0};
  const auto fail = [](ErrorCode code) { throw_error(code); };
  const std::size_t size = label.size();
  if (size > ravelin::max_label_bytes) fail(ErrorCode::label_length_limit);
  if (size == 4) fail(ErrorCode::invalid_punycode_label);
  ravelin::CodePoints out;
  const std::size_t delimiter = label.rfind('-');
  std::size_t pos = 4;
  // The prefix's own hyphen sits at index 3, so only a later one separates basic code points from
  // digits.
  if (delimiter > 3) {
    for (std::size_t j = 4; j < delimiter; ++j) {
      const auto c = static_cast<unsigned char>(label[j]);
      if (c >= 0x80) fail(ErrorCode::invalid_basic_code_point);
      out.push_back(c);
    }
    pos = delimiter + 1;
  }
  std::uint64_t n = kInitialN;
  std::uint64_t i = 0;
  std::uint32_t bias = kInitialBias;
  while (pos < size) {
    const std::uint64_t oldi = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (pos >= size) fail(ErrorCode::truncated_punycode_input);
      const char c = label[pos++];
      // kBase marks a character that is no digit, since real digits run from 0 to 35. Letters
      // count the same in either case.
      std::uint32_t digit = kBase;
      if (c >= 'a' && c <= 'z') digit = c - 'a';
      if (c >= 'A' && c <= 'Z') digit = c - 'A';
      if (c >= '0' && c <= '9') digit = c - '0' + 26;
      if (digit == kBase) fail(ErrorCode::invalid_punycode_digit);
      // The product is tested by division and the sum by subtraction, so neither test can overflow
      // itself. The check for 0 avoids dividing by zero.
      if (digit != 0 && w > kMax64 / digit) fail(ErrorCode::punycode_overflow);
      if (digit * w > kMax64 - i) fail(ErrorCode::punycode_overflow);
      i += digit * w;
      // With bias 72 the threshold is 1 at k = 36 and 72, then 26 at 108. "kva" is 10, 21, 0,
      // giving 10 + 21 * 35 = 745, and the 0 ends the number.
      const std::uint32_t t = k <= bias ? kTmin : k >= bias + kTmax ? kTmax : k - bias;
      if (digit < t) break;
      if (w > kMax64 / (kBase - t)) fail(ErrorCode::punycode_overflow);
      w *= kBase - t;
    }
    const std::uint64_t numpoints = out.size() + 1;
    bias = adapt(i - oldi, numpoints, oldi == 0);
    // i carries both the value and the position: after "bcher", 745 / 6 = 124 raises n to 252
    // (U+00FC) and the remainder 1 inserts it after the "b".
    if (i / numpoints > 0xFFFFFFFFu - n) fail(ErrorCode::punycode_overflow);
    n += i / numpoints;
    i %= numpoints;
    if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) {
      fail(ErrorCode::decoded_code_point_out_of_range);
    }
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint32_t>(n));
    // The next number counts from just behind the inserted code point.
    ++i;
  }
  // Reached by "xn---", whose delimiter has nothing before or after it.
  if (out.empty()) fail(ErrorCode::invalid_punycode_label);
  return out;
}

}  // namespace ravelin_test
