#include "punycode/encode.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/errors.hpp"
#include "core/limits.hpp"
#include "core/utf8.hpp"
#include "punycode/digits.hpp"
#include "punycode/encode_few.hpp"
#include "punycode/encode_sorted.hpp"

namespace ravelin {
namespace {

using namespace punycode_digits;

// Labels of at most this many code points take encode_short: their written
// positions fit one word, and ranking a few dozen keys by counting beats
// sorting them. Longer labels take encode_few when their code points from
// U+0080 up take few values, else the sorted encoder.
constexpr std::size_t kShortLabelMax = 32;

// The encoder for labels of at most kShortLabelMax code points, none above
// U+10FFFF, as punycode_encode_points guarantees. It is the sorted encoder
// with the written positions in one 64-bit word: the code points are ordered
// once and each delta is a popcount, so a label costs no pass per distinct
// value. Every delta is at most 32 * 0x10FFFF plus a count of positions,
// below 2^26, so 32-bit arithmetic needs no overflow check; a test holds its
// digits to the reference encoder's.
static_assert(kShortLabelMax <= 64, "positions must fit one word");

// A number below 2^26 takes at most floor(log10(2^26)) + 2 = 9 digits (see
// kMaxDigits), and the form is built whole on the stack, so that out grows
// once.
constexpr std::size_t kShortDeltaDigits = 9;
constexpr std::size_t kShortFormMax =
    ace_prefix_length + kShortLabelMax + 1 + kShortLabelMax * kShortDeltaDigits;

void encode_short(const std::uint32_t* points, std::size_t size, std::string& out) {
  char form[kShortFormMax];
  std::memcpy(form, ace_prefix, ace_prefix_length);
  char* text = form + ace_prefix_length;
  // The basic code points go out as written, the others become keys of
  // value << 6 | position, in the order the encoder writes them. Both are
  // stored every time and kept by count, without a branch: real labels mix
  // the two kinds in no order a predictor learns.
  std::uint64_t keys[kShortLabelMax];
  std::size_t count = 0;
  std::uint64_t written = 0;
  for (std::size_t pos = 0; pos < size; ++pos) {
    const bool is_basic = points[pos] < kInitialN;
    *text = static_cast<char>(points[pos]);
    text += is_basic;
    keys[count] = (std::uint64_t{points[pos]} << 6) | pos;
    count += !is_basic;
    written |= std::uint64_t{is_basic} << pos;
  }
  const auto basic = static_cast<std::uint32_t>(size - count);
  if (basic > 0) *text++ = kDelimiter;
  // The keys are distinct, so each one's place is the count of smaller keys:
  // a few dozen comparisons without a branch to mispredict, where sorting by
  // insertion stalls on the unpredictable order of real text.
  std::uint64_t order[kShortLabelMax];
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t place = 0;
    for (std::size_t j = 0; j < count; ++j) place += keys[j] < keys[i];
    order[place] = keys[i];
  }

  std::uint32_t h = basic;
  std::uint32_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  for (std::size_t next = 0; next < count;) {
    const auto m = static_cast<std::uint32_t>(order[next] >> 6);
    delta += (h + 1) * (m - n);
    n = m;
    const std::uint32_t smaller_in_label = h;
    std::uint32_t smaller_before_last = 0;
    std::uint64_t group = 0;
    for (; next < count && (order[next] >> 6) == m; ++next) {
      const std::uint64_t bit = std::uint64_t{1} << (order[next] & 63);
      const auto smaller_before = static_cast<std::uint32_t>(popcount(written & (bit - 1)));
      delta += smaller_before - smaller_before_last;
      text = write_number(text, delta, bias);
      bias = adapt(delta, h + 1, h == basic);
      delta = 0;
      ++h;
      smaller_before_last = smaller_before;
      group |= bit;
    }
    delta += smaller_in_label - smaller_before_last;
    written |= group;
    ++delta;
    ++n;
  }
  out.append(form, text);
}

// A label longer than kShortLabelMax: kept out of the caller, so that its
// frame costs the short labels nothing.
[[gnu::noinline]] bool encode_long(const std::uint32_t* points, std::size_t count,
                                   std::string& out) {
  std::uint32_t values[kFewValuesMax];
  std::uint64_t basic = 0;
  const std::size_t distinct = few_values(points, count, values, basic);
  return distinct <= kFewValuesMax ? encode_few(points, count, basic, values, distinct, out)
                                   : encode_sorted(points, count, out);
}

}  // namespace

std::string punycode_encode_label_fallback(std::string_view label) {
  if (label.empty()) throw_error(ErrorCode::empty_domain_label);
  if (!has_non_ascii(label)) return std::string(label);
  std::string out;
  // Labels of whole names are at most max_label_bytes: their code points fit
  // on the stack, and a name of many labels allocates nothing per label but
  // its output.
  if (label.size() <= max_label_bytes) {
    std::uint32_t points[max_label_bytes];
    punycode_encode_points(points, utf8_to_codepoints(label.data(), label.size(), points), out);
    return out;
  }
  const CodePoints points = utf8_to_codepoints(label);
  punycode_encode_points(points.data(), points.size(), out);
  return out;
}

void punycode_encode_points(const std::uint32_t* points, std::size_t count, std::string& out) {
  ErrorCode error{};
  if (!try_punycode_encode_points(points, count, out, error)) throw_error(error);
}

bool try_punycode_encode_points(const std::uint32_t* points, std::size_t count, std::string& out,
                                ErrorCode& error) {
  if (count <= kShortLabelMax) {
    encode_short(points, count, out);
    return true;
  }
  // The sorted encoder keeps a position in 32 bits.
  if (count > kMax32) {
    error = ErrorCode::label_length_limit;
    return false;
  }
  const std::size_t start = out.size();
  if (!encode_long(points, count, out)) {
    out.resize(start);
    error = ErrorCode::punycode_overflow;
    return false;
  }
  return true;
}

}  // namespace ravelin
