#include "punycode/punycode.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/errors.hpp"

namespace ravelin {
namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTmin = 1;
constexpr std::uint32_t kTmax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr std::size_t kPrefixLength = 4;
constexpr std::size_t kMaxDecodedLabel = 1024;
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// Up to this many code points the scan is as fast as sorting or faster
// (bench_punycode: they break even near 16 distinct values, and short labels
// rarely have that many); beyond it the scan's cost grows quadratically.
constexpr std::size_t kScanLimit = 32;

// Explicit ASCII tests: the process locale (which R sets from the user's
// environment) must not turn Latin-1 bytes into letters.
bool is_ascii_letter(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

std::uint32_t adapt(std::uint64_t delta, std::uint64_t numpoints, bool first) noexcept {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / numpoints;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTmin) * kTmax) / 2) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + static_cast<std::uint32_t>((kBase * delta) / (delta + kSkew));
}

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) noexcept {
  if (k <= bias) return kTmin;
  if (k >= bias + kTmax) return kTmax;
  return k - bias;
}

char encode_digit(std::uint64_t value) {
  if (value < 26) return static_cast<char>('a' + value);
  if (value < kBase) return static_cast<char>('0' + (value - 26));
  throw_error(ErrorCode::invalid_punycode_digit);
}

std::uint32_t decode_digit(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  throw_error(ErrorCode::invalid_punycode_digit);
}

void add_checked(std::uint64_t& delta, std::uint64_t amount) {
  if (amount > kMax64 - delta) throw_error(ErrorCode::punycode_overflow);
  delta += amount;
}

// delta += (h + 1) * (m - n), the jump to the next code point value.
void add_scaled(std::uint64_t& delta, std::uint64_t h, std::uint32_t m, std::uint32_t n) {
  const std::uint64_t factor = h + 1;
  const std::uint64_t gap = m - n;
  if (gap != 0 && factor > kMax64 / gap) throw_error(ErrorCode::punycode_overflow);
  add_checked(delta, factor * gap);
}

void write_number(std::string& out, std::uint64_t q, std::uint32_t bias) {
  for (std::uint32_t k = kBase;; k += kBase) {
    const std::uint32_t t = threshold(k, bias);
    if (q < t) break;
    out.push_back(encode_digit(t + (q - t) % (kBase - t)));
    q = (q - t) / (kBase - t);
  }
  out.push_back(encode_digit(q));
}

// The prefix, the basic code points as written and the delimiter. Returns
// their count; the reserve is a guess that fits typical labels in one go.
std::uint64_t begin_output(const CodePoints& points, std::string& out) {
  std::uint64_t basic = 0;
  for (const std::uint32_t cp : points) basic += cp < kInitialN;
  out.reserve(kPrefixLength + basic + 1 + 3 * (points.size() - basic));
  out.append("xn--");
  for (const std::uint32_t cp : points) {
    if (cp < kInitialN) out.push_back(static_cast<char>(cp));
  }
  if (basic > 0) out.push_back(kDelimiter);
  return basic;
}

}  // namespace

bool starts_with_xn_prefix(const std::string& label) noexcept {
  return label.size() >= kPrefixLength && (label[0] == 'x' || label[0] == 'X') &&
         (label[1] == 'n' || label[1] == 'N') && label[2] == '-' && label[3] == '-';
}

namespace detail {

std::string punycode_encode_scan(const CodePoints& points) {
  std::string out;
  const std::uint64_t basic = begin_output(points, out);
  const std::uint64_t total = points.size();
  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  while (h < total) {
    bool found = false;
    std::uint32_t m = 0;
    for (const std::uint32_t cp : points) {
      if (cp >= n && (!found || cp < m)) {
        m = cp;
        found = true;
      }
    }
    if (!found) throw_error(ErrorCode::punycode_overflow);
    add_scaled(delta, h, m, n);
    n = m;
    for (const std::uint32_t cp : points) {
      if (cp < n) {
        add_checked(delta, 1);
      } else if (cp == n) {
        write_number(out, delta, bias);
        bias = adapt(delta, h + 1, h == basic);
        delta = 0;
        ++h;
      }
    }
    add_checked(delta, 1);
    ++n;
  }
  return out;
}

std::string punycode_encode_sorted(CodePoints points) {
  const std::size_t total = points.size();
  if (total > kMax32) return punycode_encode_scan(points);
  std::string out;
  const std::uint64_t basic = begin_output(points, out);

  // Each non-basic code point once, ordered by value and then by position:
  // the order in which the encoder writes them.
  std::vector<std::uint64_t> order;
  order.reserve(total - basic);
  for (std::size_t pos = 0; pos < total; ++pos) {
    if (points[pos] >= kInitialN) {
      order.push_back((static_cast<std::uint64_t>(points[pos]) << 32) | pos);
    }
  }
  std::sort(order.begin(), order.end());

  // From here on the code point buffer is a Fenwick tree over positions that
  // marks the code points already written (all those below the current n),
  // so the deltas come from prefix counts instead of rescanning the label.
  CodePoints& tree = points;
  for (std::uint32_t& entry : tree) entry = entry < kInitialN ? 1 : 0;
  for (std::size_t node = 1; node <= total; ++node) {
    const std::size_t parent = node + (node & (~node + 1));
    if (parent <= total) tree[parent - 1] += tree[node - 1];
  }
  const auto written_before = [&tree](std::size_t pos) {
    std::uint64_t sum = 0;
    for (std::size_t node = pos; node > 0; node &= node - 1) sum += tree[node - 1];
    return sum;
  };
  const auto mark_written = [&tree, total](std::size_t pos) {
    for (std::size_t node = pos + 1; node <= total; node += node & (~node + 1)) ++tree[node - 1];
  };

  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  std::size_t next = 0;
  while (next < order.size()) {
    const auto m = static_cast<std::uint32_t>(order[next] >> 32);
    add_scaled(delta, h, m, n);
    n = m;
    const std::uint64_t smaller_in_label = h;
    const std::size_t group_start = next;
    std::uint64_t smaller_before_last = 0;
    for (; next < order.size() && (order[next] >> 32) == m; ++next) {
      const auto pos = static_cast<std::size_t>(order[next] & kMax32);
      const std::uint64_t smaller_before = written_before(pos);
      add_checked(delta, smaller_before - smaller_before_last);
      write_number(out, delta, bias);
      bias = adapt(delta, h + 1, h == basic);
      delta = 0;
      ++h;
      smaller_before_last = smaller_before;
    }
    add_checked(delta, smaller_in_label - smaller_before_last);
    for (std::size_t j = group_start; j < next; ++j) {
      mark_written(static_cast<std::size_t>(order[j] & kMax32));
    }
    add_checked(delta, 1);
    ++n;
  }
  return out;
}

}  // namespace detail

std::string punycode_encode_label_fallback(const std::string& label) {
  if (label.empty()) throw_error(ErrorCode::empty_domain_label);
  if (!has_non_ascii(label)) return label;
  CodePoints points = utf8_to_codepoints(label);
  if (points.size() <= kScanLimit) return detail::punycode_encode_scan(points);
  return detail::punycode_encode_sorted(std::move(points));
}

std::string punycode_decode_label_fallback(const std::string& label) {
  if (!starts_with_xn_prefix(label)) return label;
  const std::size_t size = label.size();
  if (size > kMaxDecodedLabel) throw_error(ErrorCode::label_length_limit);
  if (size == kPrefixLength) throw_error(ErrorCode::invalid_punycode_label);

  CodePoints output;
  output.reserve(size - kPrefixLength);
  // The prefix guarantees a hyphen at 3, so the search always succeeds.
  const std::size_t delimiter = label.rfind(kDelimiter);
  std::size_t pos = delimiter + 1;
  if (delimiter == kPrefixLength - 1) {
    pos = kPrefixLength;
  } else if (delimiter > kPrefixLength) {
    for (std::size_t j = kPrefixLength; j < delimiter; ++j) {
      const auto c = static_cast<unsigned char>(label[j]);
      if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != kDelimiter) {
        throw_error(ErrorCode::invalid_basic_code_point);
      }
      output.push_back(c);
    }
  }

  std::uint32_t n = kInitialN;
  std::uint64_t i = 0;
  std::uint32_t bias = kInitialBias;
  while (pos < size) {
    const std::uint64_t oldi = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (pos >= size) throw_error(ErrorCode::truncated_punycode_input);
      const std::uint32_t digit = decode_digit(static_cast<unsigned char>(label[pos++]));
      if (digit != 0 && w > kMax64 / digit) throw_error(ErrorCode::punycode_overflow);
      add_checked(i, digit * w);
      const std::uint32_t t = threshold(k, bias);
      if (digit < t) break;
      if (w > kMax64 / (kBase - t)) throw_error(ErrorCode::punycode_overflow);
      w *= kBase - t;
    }
    const std::uint64_t numpoints = output.size() + 1;
    bias = adapt(i - oldi, numpoints, oldi == 0);
    const std::uint64_t step = i / numpoints;
    if (step > kMax32 - n) throw_error(ErrorCode::punycode_overflow);
    n += static_cast<std::uint32_t>(step);
    if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) {
      throw_error(ErrorCode::decoded_code_point_out_of_range);
    }
    i %= numpoints;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), n);
    ++i;
  }
  if (output.empty()) throw_error(ErrorCode::invalid_punycode_label);
  return codepoints_to_utf8(output);
}

}  // namespace ravelin
