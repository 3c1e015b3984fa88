#include "punycode/decode.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/errors.hpp"
#include "core/limits.hpp"
#include "core/utf8.hpp"
#include "punycode/digits.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {

using namespace punycode_digits;

bool starts_with_xn_prefix(std::string_view label) noexcept {
  return label.size() >= ace_prefix_length && (label[0] == 'x' || label[0] == 'X') &&
         (label[1] == 'n' || label[1] == 'N') && label[2] == '-' && label[3] == '-';
}

std::string punycode_decode_label_fallback(std::string_view label) {
  if (!starts_with_xn_prefix(label)) return std::string(label);
  // Judged first: the buffer holds the code points of the longest label the
  // decoder takes, one per byte after the prefix at most.
  if (label.size() > max_label_bytes) throw_error(ErrorCode::label_length_limit);
  std::uint32_t output[max_label_bytes - ace_prefix_length];
  return codepoints_to_utf8(output, punycode_decode_points(label.data(), label.size(), output));
}

namespace {

// How many digits of a number are read without overflow checks (see the
// decoder's loop).
constexpr std::uint32_t kUncheckedDigits = 12;
static_assert(max_label_bytes < (std::uint64_t{1} << 20), "i starts far below 2^62");

// How many code points move as one window when one is inserted.
constexpr std::size_t kWindow = punycode_decode_padding;

// The numbers after the basic code points, each read and its code point put
// in place. Every step is inlined, so the state lives in registers.
struct NumberReader {
  const char* label;
  std::size_t size;
  std::uint32_t* output;
  ErrorCode& error;
  std::size_t pos;
  std::size_t written;
  std::uint32_t n = kInitialN;
  std::uint64_t i = 0;
  std::uint32_t bias = kInitialBias;

  [[gnu::always_inline]] bool fail(ErrorCode code) noexcept {
    error = code;
    return false;
  }

  // Reads the digits of one number into i from label[pos]: any length, every
  // overflow judged.
  [[gnu::always_inline]] bool read_number() noexcept {
    std::uint64_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (pos >= size) return fail(ErrorCode::truncated_punycode_input);
      const std::uint32_t digit = digit_values.of[static_cast<unsigned char>(label[pos++])];
      if (digit >= kBase) return fail(ErrorCode::invalid_punycode_digit);
      if (k <= kUncheckedDigits * kBase) {
        // Within the first digits of a number nothing can overflow: i starts
        // below max_label_bytes, the m-th digit (from 0) adds at most
        // 35 * 35^m, and 12 digits add less than 35^12 * 35/34 < 2^62; w
        // stays at most 35^12.
        i += digit * w;
        const std::uint32_t t = threshold(k, bias);
        if (digit < t) return true;
        w *= kBase - t;
        continue;
      }
      // Both factors below are under kBase, so a w this small cannot
      // overflow and the exact test, a division, is only made for large w.
      const bool small_w = w <= kMax64 / kBase;
      if (!small_w && digit != 0 && w > kMax64 / digit) return fail(ErrorCode::punycode_overflow);
      if (!add_checked(i, digit * w)) return fail(ErrorCode::punycode_overflow);
      const std::uint32_t t = threshold(k, bias);
      if (digit < t) return true;
      if (!small_w && w > kMax64 / (kBase - t)) return fail(ErrorCode::punycode_overflow);
      w *= kBase - t;
    }
  }

  // After the first, nearly every number has one or two digits, which of
  // the two as good as at random, so a loop that stops at a number's end
  // mispredicts about once a number. This reads both digits and picks the
  // length without a branch; false leaves a longer number, a bad digit or
  // the label's end to read_number, with nothing read.
  [[gnu::always_inline]] bool read_short_number() noexcept {
    if (size - pos < 2) return false;
    const std::uint32_t d1 = digit_values.of[static_cast<unsigned char>(label[pos])];
    const std::uint32_t d2 = digit_values.of[static_cast<unsigned char>(label[pos + 1])];
    const std::uint32_t t1 = threshold(kBase, bias);
    const std::uint32_t t2 = threshold(2 * kBase, bias);
    // A digit below t1 or t2 (at most kTmax < kBase) is valid. A one-digit
    // number leaves d2 to the next one: no digit value (at most kBase)
    // reaches t2 + 64.
    const std::uint32_t two = d1 >= t1;
    if (!(d1 < kBase && d2 < t2 + (two ^ 1U) * 64)) return false;
    i += d1 + two * d2 * (kBase - t1);
    pos += 1 + two;
    return true;
  }

  // Puts the code point that the number just read (i, from oldi) encodes in
  // its place. Only the first number is damped harder, which First tells at
  // compile time rather than by a branch.
  template <bool First>
  [[gnu::always_inline]] bool insert(std::uint64_t oldi) noexcept {
    const std::uint64_t numpoints = written + 1;
    bias = adapt(i - oldi, numpoints, First);
    const std::uint64_t step = divide_by_count(i, numpoints);
    const std::uint64_t at = i - step * numpoints;
    if (step > kMax32 - n) return fail(ErrorCode::punycode_overflow);
    n += static_cast<std::uint32_t>(step);
    if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) {
      return fail(ErrorCode::decoded_code_point_out_of_range);
    }
    const auto slot = static_cast<std::size_t>(at);
    // The code points after the slot move up one. A short tail moves as one
    // fixed window, which the compiler does in a few vector moves with no
    // branch on its length; the room after the label (see kWindow) takes
    // what the window carries past the end.
    if (written - slot <= kWindow) {
      std::uint32_t window[kWindow];
      std::memcpy(window, output + slot, sizeof window);
      std::memcpy(output + slot + 1, window, sizeof window);
    } else {
      std::memmove(output + slot + 1, output + slot, (written - slot) * sizeof *output);
    }
    output[slot] = n;
    ++written;
    i = at + 1;
    return true;
  }
};

}  // namespace

std::size_t punycode_decode_points(const char* label, std::size_t size, std::uint32_t* output) {
  std::size_t count = 0;
  ErrorCode error{};
  if (!try_punycode_decode_points(label, size, output, count, error)) throw_error(error);
  return count;
}

bool try_punycode_decode_points(const char* label, std::size_t size, std::uint32_t* output,
                                std::size_t& count, ErrorCode& error) noexcept {
  if (size > max_label_bytes) {
    error = ErrorCode::label_length_limit;
    return false;
  }
  std::uint32_t points[max_label_bytes + kWindow];
  std::size_t written = 0;
  if (!try_punycode_decode_points_padded(label, size, points, written, error)) return false;
  std::memcpy(output, points, written * sizeof *output);
  count = written;
  return true;
}

bool try_punycode_decode_points_padded(const char* label, std::size_t size,
                                       std::uint32_t* points, std::size_t& count,
                                       ErrorCode& error) noexcept {
  const auto fail = [&error](ErrorCode code) {
    error = code;
    return false;
  };
  if (size > max_label_bytes) return fail(ErrorCode::label_length_limit);
  if (size == ace_prefix_length) return fail(ErrorCode::invalid_punycode_label);

  // Every code point takes at least one byte after the prefix, so there are
  // at most size - 4, and the room past them takes a window moved from the
  // last slot.
  std::size_t written = 0;
  // The prefix guarantees a hyphen at 3, so the search always succeeds.
  std::size_t delimiter = size - 1;
  while (label[delimiter] != kDelimiter) --delimiter;
  std::size_t pos = delimiter + 1;
  if (delimiter == ace_prefix_length - 1) {
    pos = ace_prefix_length;
  } else if (delimiter > ace_prefix_length) {
    // Every ASCII code point is basic, as the encoder keeps any of them;
    // callers that want letters, digits and '-' only judge that themselves.
    for (std::size_t j = ace_prefix_length; j < delimiter; ++j) {
      const auto c = static_cast<unsigned char>(label[j]);
      if (c >= 0x80) return fail(ErrorCode::invalid_basic_code_point);
      points[written++] = c;
    }
  }

  NumberReader reader{label, size, points, error, pos, written};
  if (pos < size && !(reader.read_number() && reader.insert<true>(0))) return false;
  while (reader.pos < size) {
    const std::uint64_t oldi = reader.i;
    if (!((reader.read_short_number() || reader.read_number()) && reader.insert<false>(oldi))) {
      return false;
    }
  }
  written = reader.written;
  if (written == 0) return fail(ErrorCode::invalid_punycode_label);
  count = written;
  return true;
}

}  // namespace ravelin
