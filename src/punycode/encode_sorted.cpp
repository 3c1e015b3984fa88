#include "punycode/encode_sorted.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/cancel.hpp"
#include "core/scratch.hpp"
#include "punycode/digits.hpp"

namespace ravelin {
namespace punycode_digits {
namespace {

// From this many non-basic code points on, a radix sort orders them faster
// than a comparison sort.
constexpr std::size_t kRadixSortMin = 2048;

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
    // The old contents are not kept: freed first, so both never coexist.
    block.data.reset();
    block.capacity = 0;
    block.grow(size, nullptr, 0);
  }
  return block.data.get();
}

// The non-basic code points as value << 32 | position, ordered by value and
// then by position: the order in which the encoder writes them. Values in a
// narrow range take a stable counting sort over the range; values spread
// wider take a comparison sort when few, else a radix sort on their bits
// (two passes cover every scalar value), so the order costs linear time
// where a comparison sort would dominate the encoder. Returns the buffer
// holding the result; every entry is written before it is read.
const std::uint64_t* ordered_by_value(const std::uint32_t* points, std::size_t size,
                                      std::size_t count, EncoderScratch& scratch) {
  const auto key = [points](std::size_t pos) {
    return static_cast<std::uint64_t>(points[pos]) << 32 | pos;
  };
  std::uint64_t* order = room(scratch.order, count);
  std::uint32_t min_value = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t max_value = 0;
  for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
    for (std::size_t pos = from; pos < to; ++pos) {
      if (points[pos] >= kInitialN) {
        min_value = std::min(min_value, points[pos]);
        max_value = std::max(max_value, points[pos]);
      }
    }
  });
  // Values in a range at most twice as wide as their number, as in a long
  // label of one script or a run of marks: one counting pass over the range
  // orders them, for less than either sort below.
  const std::size_t range = std::size_t{max_value - min_value} + 1;
  if (range / 2 <= count) {
    std::uint32_t* slot = room(scratch.slots, range);
    std::fill(slot, slot + range, 0);
    for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
      for (std::size_t pos = from; pos < to; ++pos) {
        if (points[pos] >= kInitialN) ++slot[points[pos] - min_value];
      }
    });
    std::uint32_t total = 0;
    for (std::size_t v = 0; v < range; ++v) {
      const std::uint32_t here = slot[v];
      slot[v] = total;
      total += here;
    }
    for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
      for (std::size_t pos = from; pos < to; ++pos) {
        if (points[pos] >= kInitialN) order[slot[points[pos] - min_value]++] = key(pos);
      }
    });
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
  for_polled_chunks(0, size, [&](std::size_t from, std::size_t to_pos) {
    for (std::size_t pos = from; pos < to_pos; ++pos) {
      if (points[pos] >= kInitialN) ++slot[points[pos] & kDigitMask];
    }
  });
  to_offsets();
  for_polled_chunks(0, size, [&](std::size_t from, std::size_t to_pos) {
    for (std::size_t pos = from; pos < to_pos; ++pos) {
      if (points[pos] >= kInitialN) to[slot[points[pos] & kDigitMask]++] = key(pos);
    }
  });
  std::uint64_t* from = to;
  to = order;
  for (unsigned shift = 32 + kDigitBits; shift < 64 && (max_value >> (shift - 32)) != 0;
       shift += kDigitBits) {
    std::fill(slot.begin(), slot.end(), 0);
    for (std::size_t j = 0; j < count; ++j) ++slot[(from[j] >> shift) & kDigitMask];
    to_offsets();
    for (std::size_t j = 0; j < count; ++j) to[slot[(from[j] >> shift) & kDigitMask]++] = from[j];
    std::swap(from, to);
    poll_cancel();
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
    for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
      for (std::size_t pos = from; pos < to; ++pos) {
        if (points[pos] < kInitialN) bits_[pos / 64] |= std::uint64_t{1} << (pos % 64);
      }
    });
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

}  // namespace

// The encoder for labels of any length up to 2^32 code points, appending to
// out: the code points are ordered once and each delta is a count of
// written positions, so a label costs no pass per distinct value.
bool encode_sorted(const std::uint32_t* points, std::size_t size, std::string& out) {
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
  CancelCountdown countdown;
  while (next < count) {
    const std::uint32_t m = value_at(next);
    if (!add_scaled(delta, h, m, n)) return false;
    n = m;
    // Within one value the deltas are counts of smaller code points between
    // consecutive occurrences, so counts of written positions replace a pass
    // over the label.
    const std::uint64_t smaller_in_label = h;
    const std::size_t group_start = next;
    std::size_t last_position = position_at(next);
    std::uint64_t smaller_before_last = written.members_before(last_position);
    if (!add_checked(delta, smaller_before_last)) return false;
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
      countdown.tick(run + 1);
      if (++next == count || value_at(next) != m) break;
      const std::size_t position = position_at(next);
      const std::uint64_t smaller_before =
          written.members_before(position, last_position, smaller_before_last);
      if (!add_checked(delta, smaller_before - smaller_before_last)) return false;
      smaller_before_last = smaller_before;
      last_position = position;
    }
    if (!add_checked(delta, smaller_in_label - smaller_before_last)) return false;
    written.insert_rising(order, group_start, next);
    if (!add_checked(delta, 1)) return false;
    ++n;
  }
  return true;
}

}  // namespace punycode_digits
}  // namespace ravelin
