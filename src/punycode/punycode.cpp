#include "punycode/punycode.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "core/scratch.hpp"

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

// Up to this many code points the scan is used: its cost is the label length
// times the distinct values, which for real short labels (few distinct
// values) beats sorting, and at this length it loses at most about 2 us
// (bench_punycode, all values distinct); beyond it the cost grows
// quadratically.
constexpr std::size_t kScanLimit = 32;
// From this many non-basic code points on, a radix sort orders them faster
// than a comparison sort.
constexpr std::size_t kRadixSortMin = 2048;

// Explicit ASCII tests: the process locale (which R sets from the user's
// environment) must not turn Latin-1 bytes into letters.
bool is_ascii_letter(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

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
constexpr AdaptTail adapt_tail;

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
constexpr Reciprocals reciprocals;

std::uint32_t adapt(std::uint64_t delta, std::uint64_t numpoints, bool first) noexcept {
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

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) noexcept {
  if (k <= bias) return kTmin;
  if (k >= bias + kTmax) return kTmax;
  return k - bias;
}

char encode_digit(std::uint64_t value) {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  if (value >= kBase) throw_error(ErrorCode::invalid_punycode_digit);
  return kDigits[value];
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

void write_number(std::string& out, std::uint64_t q, std::uint32_t bias) {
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
std::uint64_t begin_output(const std::uint32_t* points, std::size_t size, std::string& out) {
  std::uint64_t basic = 0;
  for (std::size_t i = 0; i < size; ++i) basic += points[i] < kInitialN;
  out.reserve(out.size() + kPrefixLength + basic + 1 + 3 * (size - basic));
  out.append("xn--");
  for (std::size_t i = 0; i < size; ++i) {
    if (points[i] < kInitialN) out.push_back(static_cast<char>(points[i]));
  }
  if (basic > 0) out.push_back(kDelimiter);
  return basic;
}

// The scan encoder, appending to out.
void encode_scan(const std::uint32_t* points, std::size_t size, std::string& out) {
  const std::uint64_t basic = begin_output(points, size, out);
  const std::uint64_t total = size;
  const std::uint32_t* const end = points + size;
  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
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
    add_scaled(delta, h, m, n);
    n = m;
    for (const std::uint32_t* p = points; p != end; ++p) {
      if (*p < n) {
        add_checked(delta, 1);
      } else if (*p == n) {
        write_number(out, delta, bias);
        bias = adapt(delta, h + 1, h == basic);
        delta = 0;
        ++h;
      }
    }
    add_checked(delta, 1);
    ++n;
  }
}

std::uint64_t popcount(std::uint64_t word) noexcept {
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

// The buffers of the sorted encoder, kept per thread between calls (see
// core/scratch.hpp): the ordered keys, the radix sort's spare, the counting
// sort's slots, and the written set's words.
struct EncoderScratch {
  ScratchBlock<std::uint64_t> order;
  ScratchBlock<std::uint64_t> spare;
  ScratchBlock<std::uint32_t> slots;
  ScratchBlock<std::uint64_t> written;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::punycode_encoder;

  std::size_t bytes_held() const noexcept {
    return order.bytes_held() + spare.bytes_held() + slots.bytes_held() + written.bytes_held();
  }
};

// Room for size elements, contents unspecified.
template <class T>
T* room(ScratchBlock<T>& block, std::size_t size) {
  if (block.capacity < size) {
    block.data.reset();
    block.data.reset(new T[size]);
    block.capacity = size;
  }
  return block.data.get();
}

// The non-basic code points as value << 32 | position, ordered by value and
// then by position: the order in which the encoder writes them. Values in a
// narrow range take a stable counting sort over the range; values spread
// wider take a comparison sort when few, else a radix sort on their bits
// (two passes cover every scalar value), so the order costs linear time
// where a comparison sort would dominate the encoder. Returns the buffer holding the result; every entry
// is written before it is read.
const std::uint64_t* ordered_by_value(const std::uint32_t* points, std::size_t size,
                                      std::size_t count, EncoderScratch& scratch) {
  const auto key = [points](std::size_t pos) {
    return static_cast<std::uint64_t>(points[pos]) << 32 | pos;
  };
  std::uint64_t* order = room(scratch.order, count);
  std::uint32_t min_value = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t max_value = 0;
  for (std::size_t pos = 0; pos < size; ++pos) {
    if (points[pos] >= kInitialN) {
      min_value = std::min(min_value, points[pos]);
      max_value = std::max(max_value, points[pos]);
    }
  }
  // Values in a range at most twice as wide as their number, as in a long
  // label of one script or a run of marks: one counting pass over the range
  // orders them, for less than either sort below.
  const std::size_t range = std::size_t{max_value - min_value} + 1;
  if (range / 2 <= count) {
    std::uint32_t* slot = room(scratch.slots, range);
    std::fill(slot, slot + range, 0);
    for (std::size_t pos = 0; pos < size; ++pos) {
      if (points[pos] >= kInitialN) ++slot[points[pos] - min_value];
    }
    std::uint32_t total = 0;
    for (std::size_t v = 0; v < range; ++v) {
      const std::uint32_t here = slot[v];
      slot[v] = total;
      total += here;
    }
    for (std::size_t pos = 0; pos < size; ++pos) {
      if (points[pos] >= kInitialN) order[slot[points[pos] - min_value]++] = key(pos);
    }
    return order;
  }
  if (count < kRadixSortMin) {
    std::size_t j = 0;
    for (std::size_t pos = 0; pos < size; ++pos) {
      if (points[pos] >= kInitialN) order[j++] = key(pos);
    }
    std::sort(order, order + count);
    return order;
  }
  // Otherwise least significant digit first. The first pass scatters
  // straight from the code points (already in position order), each later
  // pass from one buffer into the other; values above 22 bits, which no
  // scalar value has, take a third pass.
  constexpr unsigned kDigitBits = 11;
  constexpr std::uint32_t kDigitMask = (1u << kDigitBits) - 1;
  constexpr std::size_t kSlots = std::size_t{1} << kDigitBits;
  std::vector<std::size_t> slot(kSlots);
  const auto to_offsets = [&slot] {
    std::size_t total = 0;
    for (std::size_t& s : slot) {
      const std::size_t here = s;
      s = total;
      total += here;
    }
  };
  std::uint64_t* to = room(scratch.spare, count);
  for (std::size_t pos = 0; pos < size; ++pos) {
    if (points[pos] >= kInitialN) ++slot[points[pos] & kDigitMask];
  }
  to_offsets();
  for (std::size_t pos = 0; pos < size; ++pos) {
    if (points[pos] >= kInitialN) to[slot[points[pos] & kDigitMask]++] = key(pos);
  }
  std::uint64_t* from = to;
  to = order;
  for (unsigned shift = 32 + kDigitBits; shift < 64 && (max_value >> (shift - 32)) != 0;
       shift += kDigitBits) {
    std::fill(slot.begin(), slot.end(), 0);
    for (std::size_t j = 0; j < count; ++j) ++slot[(from[j] >> shift) & kDigitMask];
    to_offsets();
    for (std::size_t j = 0; j < count; ++j) to[slot[(from[j] >> shift) & kDigitMask]++] = from[j];
    std::swap(from, to);
  }
  return from;
}

// The set of positions already written (all code points below the current
// n), counting the members in a range of positions: a bitset plus a Fenwick
// tree over blocks of 256 positions. At about one bit per position it stays
// in cache for labels where a tree over single positions would not.
class WrittenSet {
 public:
  // Starts with the basic code points as members.
  WrittenSet(const std::uint32_t* points, std::size_t size, ScratchBlock<std::uint64_t>& storage)
      : words_((size + 63) / 64), blocks_((words_ + kWordsPerBlock - 1) / kWordsPerBlock) {
    bits_ = room(storage, words_ + blocks_);
    tree_ = bits_ + words_;
    std::fill(bits_, bits_ + words_ + blocks_, 0);
    for (std::size_t pos = 0; pos < size; ++pos) {
      if (points[pos] < kInitialN) bits_[pos / 64] |= std::uint64_t{1} << (pos % 64);
    }
    for (std::size_t word = 0; word < words_; ++word) {
      tree_[word / kWordsPerBlock] += popcount(bits_[word]);
    }
    for (std::size_t node = 1; node <= blocks_; ++node) {
      const std::size_t parent = node + (node & (~node + 1));
      if (parent <= blocks_) tree_[parent - 1] += tree_[node - 1];
    }
  }

  std::uint64_t members_before(std::size_t pos) const noexcept {
    const std::size_t word = pos / 64;
    const std::size_t block = word / kWordsPerBlock;
    std::uint64_t sum = 0;
    for (std::size_t node = block; node > 0; node &= node - 1) sum += tree_[node - 1];
    for (std::size_t w = block * kWordsPerBlock; w < word; ++w) sum += popcount(bits_[w]);
    return sum + popcount(bits_[word] & low_bits(pos % 64));
  }

  // Members before pos, given before_near, the members before near <= pos.
  // When near is a few words away, as consecutive occurrences of one value
  // in a long run (a mark repeated, say) are, the words between are counted;
  // otherwise the prefix is summed afresh. So no query costs more than one
  // prefix sum.
  std::uint64_t members_before(std::size_t pos, std::size_t near,
                               std::uint64_t before_near) const noexcept {
    const std::size_t first = near / 64;
    const std::size_t last = pos / 64;
    if (last - first > kShortRangeWords) return members_before(pos);
    const std::uint64_t head = ~low_bits(near % 64);
    if (first == last) return before_near + popcount(bits_[first] & head & low_bits(pos % 64));
    std::uint64_t sum = before_near + popcount(bits_[first] & head);
    for (std::size_t w = first + 1; w < last; ++w) sum += popcount(bits_[w]);
    return sum + popcount(bits_[last] & low_bits(pos % 64));
  }

  // Adds the positions of order[first, last), which rise: each block's new
  // members go into the tree at once, so a long run of one value costs one
  // walk up the tree per block instead of one per position.
  void insert_rising(const std::uint64_t* order, std::size_t first, std::size_t last) noexcept {
    std::size_t block = 0;
    std::uint64_t added = 0;
    for (std::size_t j = first; j < last; ++j) {
      const auto pos = static_cast<std::size_t>(order[j] & kMax32);
      bits_[pos / 64] |= std::uint64_t{1} << (pos % 64);
      const std::size_t here = pos / 64 / kWordsPerBlock;
      if (here != block) {
        add_to_block(block, added);
        block = here;
        added = 0;
      }
      ++added;
    }
    add_to_block(block, added);
  }

 private:
  static constexpr std::size_t kWordsPerBlock = 4;
  static constexpr std::size_t kShortRangeWords = 8;

  void add_to_block(std::size_t block, std::uint64_t added) noexcept {
    if (added == 0) return;
    for (std::size_t node = block + 1; node <= blocks_; node += node & (~node + 1)) {
      tree_[node - 1] += added;
    }
  }

  static std::uint64_t low_bits(std::size_t count) noexcept {
    return (std::uint64_t{1} << count) - 1;  // count < 64
  }

  std::size_t words_;
  std::size_t blocks_;
  std::uint64_t* bits_;
  std::uint64_t* tree_;
};

// The encoder for labels of any length up to 2^32 code points, appending to
// out: the code points are ordered once and each delta is a count of
// written positions, so a label costs no pass per distinct value.
void encode_sorted(const std::uint32_t* points, std::size_t size, std::string& out) {
  const std::uint64_t basic = begin_output(points, size, out);
  const auto count = static_cast<std::size_t>(size - basic);
  const ScratchLease<EncoderScratch> scratch;
  const std::uint64_t* order = ordered_by_value(points, size, count, *scratch);
  WrittenSet written(points, size, scratch->written);
  const auto value_at = [order](std::size_t j) {
    return static_cast<std::uint32_t>(order[j] >> 32);
  };
  const auto position_at = [order](std::size_t j) {
    return static_cast<std::size_t>(order[j] & kMax32);
  };

  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  std::size_t next = 0;
  while (next < count) {
    const std::uint32_t m = value_at(next);
    add_scaled(delta, h, m, n);
    n = m;
    // Within one value the deltas are counts of smaller code points between
    // consecutive occurrences, so counts of written positions replace a pass
    // over the label.
    const std::uint64_t smaller_in_label = h;
    const std::size_t group_start = next;
    std::size_t last_position = position_at(next);
    std::uint64_t smaller_before_last = written.members_before(last_position);
    add_checked(delta, smaller_before_last);
    for (;;) {
      if (delta == 0) {
        // Nothing smaller since the occurrence before (a letter repeated
        // between marks, say): the digit 'a', and adapting to 0 gives a
        // bias of 0.
        out.push_back('a');
        bias = 0;
      } else {
        write_number(out, delta, bias);
        bias = adapt(delta, h + 1, h == basic);
        delta = 0;
      }
      ++h;
      // Occurrences at the very next positions (a run of one mark, say)
      // have nothing between them: each delta is 0 again.
      std::size_t run = 0;
      while (next + run + 1 < count && value_at(next + run + 1) == m &&
             position_at(next + run + 1) == last_position + run + 1) {
        ++run;
      }
      if (run != 0) {
        out.append(run, 'a');
        bias = 0;
        h += run;
        next += run;
        last_position += run;
      }
      if (++next == count || value_at(next) != m) break;
      const std::size_t position = position_at(next);
      const std::uint64_t smaller_before =
          written.members_before(position, last_position, smaller_before_last);
      add_checked(delta, smaller_before - smaller_before_last);
      smaller_before_last = smaller_before;
      last_position = position;
    }
    add_checked(delta, smaller_in_label - smaller_before_last);
    written.insert_rising(order, group_start, next);
    add_checked(delta, 1);
    ++n;
  }
}

// The encoder for labels of at most kScanLimit code points, none above
// U+10FFFF, as the callers below guarantee. It is the sorted form with the
// written positions in one 64-bit word: the code points are ordered once and
// each delta is a popcount, so a label costs no pass per distinct value.
// Every delta stays below 2^26, so 32-bit arithmetic needs no overflow check;
// the digits are the scan's, which a test holds it to.
static_assert(kScanLimit <= 64, "positions must fit one word");

void encode_short(const std::uint32_t* points, std::size_t size, std::string& out) {
  const auto basic = static_cast<std::uint32_t>(begin_output(points, size, out));
  // value << 6 | position, in the order the encoder writes them. The keys
  // are distinct, so each one's place is the count of smaller keys: a few
  // dozen comparisons without a branch to mispredict, where sorting by
  // insertion stalls on the unpredictable order of real text.
  std::uint64_t keys[kScanLimit];
  std::size_t count = 0;
  std::uint64_t written = 0;
  for (std::size_t pos = 0; pos < size; ++pos) {
    if (points[pos] < kInitialN) {
      written |= std::uint64_t{1} << pos;
    } else {
      keys[count++] = (std::uint64_t{points[pos]} << 6) | pos;
    }
  }
  std::uint64_t order[kScanLimit];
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
      write_number(out, delta, bias);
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
}

}  // namespace

bool starts_with_xn_prefix(const std::string& label) noexcept {
  return label.size() >= kPrefixLength && (label[0] == 'x' || label[0] == 'X') &&
         (label[1] == 'n' || label[1] == 'N') && label[2] == '-' && label[3] == '-';
}

namespace detail {

std::string punycode_encode_scan(const CodePoints& points) {
  std::string out;
  encode_scan(points.data(), points.size(), out);
  return out;
}

std::string punycode_encode_sorted(const CodePoints& points) {
  if (points.size() > kMax32) return punycode_encode_scan(points);
  std::string out;
  encode_sorted(points.data(), points.size(), out);
  return out;
}

}  // namespace detail

std::string punycode_encode_label_fallback(const std::string& label) {
  if (label.empty()) throw_error(ErrorCode::empty_domain_label);
  if (!has_non_ascii(label)) return label;
  std::string out;
  // Labels of whole names are at most kMaxDecodedLabel bytes: their code
  // points fit on the stack, and a name of many labels allocates nothing
  // per label but its output.
  if (label.size() <= kMaxDecodedLabel) {
    std::uint32_t points[kMaxDecodedLabel];
    punycode_encode_points(points, utf8_to_codepoints(label.data(), label.size(), points), out);
    return out;
  }
  const CodePoints points = utf8_to_codepoints(label);
  punycode_encode_points(points.data(), points.size(), out);
  return out;
}

void punycode_encode_points(const std::uint32_t* points, std::size_t count, std::string& out) {
  if (count <= kScanLimit) {
    encode_short(points, count, out);
    return;
  }
  if (count > kMax32) {
    encode_scan(points, count, out);
    return;
  }
  encode_sorted(points, count, out);
}

std::string punycode_decode_label_fallback(const std::string& label) {
  if (!starts_with_xn_prefix(label)) return label;
  // Judged first: the buffer holds the code points of the longest label the
  // decoder takes, one per byte after the prefix at most.
  if (label.size() > kMaxDecodedLabel) throw_error(ErrorCode::label_length_limit);
  std::uint32_t output[kMaxDecodedLabel - kPrefixLength];
  return codepoints_to_utf8(output, punycode_decode_points(label.data(), label.size(), output));
}

std::size_t punycode_decode_points(const char* label, std::size_t size, std::uint32_t* output) {
  if (size > kMaxDecodedLabel) throw_error(ErrorCode::label_length_limit);
  if (size == kPrefixLength) throw_error(ErrorCode::invalid_punycode_label);

  // Every code point takes at least one byte after the prefix, so output,
  // with room for size - 4, never overflows.
  std::size_t count = 0;
  // The prefix guarantees a hyphen at 3, so the search always succeeds.
  std::size_t delimiter = size - 1;
  while (label[delimiter] != kDelimiter) --delimiter;
  std::size_t pos = delimiter + 1;
  if (delimiter == kPrefixLength - 1) {
    pos = kPrefixLength;
  } else if (delimiter > kPrefixLength) {
    for (std::size_t j = kPrefixLength; j < delimiter; ++j) {
      const auto c = static_cast<unsigned char>(label[j]);
      if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != kDelimiter) {
        throw_error(ErrorCode::invalid_basic_code_point);
      }
      output[count++] = c;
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
      // Both factors below are under kBase, so a w this small cannot
      // overflow and the exact test, a division, is only made for large w.
      const bool small_w = w <= kMax64 / kBase;
      if (!small_w && digit != 0 && w > kMax64 / digit) throw_error(ErrorCode::punycode_overflow);
      add_checked(i, digit * w);
      const std::uint32_t t = threshold(k, bias);
      if (digit < t) break;
      if (!small_w && w > kMax64 / (kBase - t)) throw_error(ErrorCode::punycode_overflow);
      w *= kBase - t;
    }
    const std::uint64_t numpoints = count + 1;
    bias = adapt(i - oldi, numpoints, oldi == 0);
    std::uint64_t step;
    std::uint64_t at;
    if (i <= kMax32) {
      // Nearly always: a 32-bit division is several times cheaper.
      const auto small = static_cast<std::uint32_t>(i);
      const auto points = static_cast<std::uint32_t>(numpoints);
      step = small / points;
      at = small - static_cast<std::uint32_t>(step) * points;
    } else {
      step = i / numpoints;
      at = i % numpoints;
    }
    if (step > kMax32 - n) throw_error(ErrorCode::punycode_overflow);
    n += static_cast<std::uint32_t>(step);
    if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) {
      throw_error(ErrorCode::decoded_code_point_out_of_range);
    }
    const auto slot = static_cast<std::size_t>(at);
    i = at;
    // Appending, the common case, needs no call to move nothing.
    if (slot != count) {
      std::memmove(output + slot + 1, output + slot, (count - slot) * sizeof *output);
    }
    output[slot] = n;
    ++count;
    ++i;
  }
  if (count == 0) throw_error(ErrorCode::invalid_punycode_label);
  return count;
}

}  // namespace ravelin
