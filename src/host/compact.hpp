// The compact form of a host that mapping makes longer than its text: a
// character can map to up to eighteen code points (U+FDFA), so 100 MiB of
// text can map to 600 million, 2.4 GB as 32-bit code points. Such a host is
// held as ranks into the table of its distinct code points in rising order:
// one byte a code point while it has at most 256 distinct ones (as the
// expansion of a few characters has), two while at most 65,536, four
// beyond. Its labels are read through RankedPoints, and the Punycode encoder
// orders its values by rank.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/cancel.hpp"
#include "core/scratch.hpp"

namespace ravelin {

// The code points of ranks held Rank-wide, the type with_ranks hands to its
// function: one read of a known width each, for the long passes.
template <class Rank>
class RankArray {
 public:
  RankArray(const unsigned char* ranks, const std::uint32_t* values) noexcept
      : ranks_(ranks), values_(values) {}
  std::uint32_t rank(std::size_t i) const noexcept {
    Rank rank;
    std::memcpy(&rank, ranks_ + i * sizeof rank, sizeof rank);
    return rank;
  }
  std::uint32_t operator[](std::size_t i) const noexcept { return values_[rank(i)]; }

 private:
  const unsigned char* ranks_;
  const std::uint32_t* values_;
};

// Code points read through ranks: the code point at i is values[rank(i)].
class RankedPoints {
 public:
  RankedPoints() = default;
  RankedPoints(const unsigned char* ranks, unsigned width, const std::uint32_t* values) noexcept
      : ranks_(ranks), width_(width), values_(values) {}

  std::uint32_t rank(std::size_t i) const noexcept {
    if (width_ == 1) return ranks_[i];
    if (width_ == 2) {
      std::uint16_t rank;
      std::memcpy(&rank, ranks_ + 2 * i, sizeof rank);
      return rank;
    }
    std::uint32_t rank;
    std::memcpy(&rank, ranks_ + 4 * i, sizeof rank);
    return rank;
  }
  std::uint32_t operator[](std::size_t i) const noexcept { return values_[rank(i)]; }
  // The first position in [from, to) whose rank is rank, or to. Polls on a
  // long search (core/cancel.hpp).
  std::size_t find_rank(std::uint32_t rank, std::size_t from, std::size_t to) const {
    while (from < to) {
      const std::size_t stop = std::min(to, from + cancel_poll_interval);
      if (width_ == 1) {
        const void* at =
            rank > 0xFF ? nullptr : std::memchr(ranks_ + from, static_cast<int>(rank), stop - from);
        if (at != nullptr) return static_cast<std::size_t>(static_cast<const unsigned char*>(at) - ranks_);
      } else {
        for (std::size_t i = from; i < stop; ++i) {
          if (this->rank(i) == rank) return i;
        }
      }
      from = stop;
      if (from < to) poll_cancel();
    }
    return to;
  }
  // f(points) with the code points as a RankArray of the ranks' width.
  template <class F>
  decltype(auto) with_ranks(F&& f) const {
    if (width_ == 1) return f(RankArray<std::uint8_t>(ranks_, values_));
    if (width_ == 2) return f(RankArray<std::uint16_t>(ranks_, values_));
    return f(RankArray<std::uint32_t>(ranks_, values_));
  }
  // The code points from offset on.
  RankedPoints from(std::size_t offset) const noexcept {
    return RankedPoints(ranks_ + offset * width_, width_, values_);
  }
  const std::uint32_t* values() const noexcept { return values_; }

 private:
  const unsigned char* ranks_ = nullptr;
  unsigned width_ = 1;
  const std::uint32_t* values_ = nullptr;
};

// The storage of a compact host, kept per thread with the host pipeline's
// other scratch.
struct CompactBlocks {
  ScratchBlock<unsigned char> ranks;
  // The distinct code points in the order first met, then in rising order.
  ScratchBlock<std::uint32_t> values;
  // The hash table from a code point to its place in values, then the
  // ranks' counts.
  ScratchBlock<std::uint64_t> table;

  std::size_t bytes_held() const noexcept {
    return ranks.bytes_held() + values.bytes_held() + table.bytes_held();
  }
};

// Builds a compact host from its code points, added piece by piece in text
// order.
class CompactHost {
 public:
  explicit CompactHost(CompactBlocks& blocks);
  CompactHost(const CompactHost&) = delete;
  CompactHost& operator=(const CompactHost&) = delete;

  // Room for count more code points, so that adding them copies nothing.
  void reserve(std::size_t count);
  void add(const std::uint32_t* points, std::size_t count);
  // Orders the values: from then on their ranks rise with them.
  void finish();

  std::size_t size() const noexcept { return size_; }
  std::size_t value_count() const noexcept { return value_count_; }
  RankedPoints points() const noexcept {
    return RankedPoints(blocks_.ranks.data.get(), width_, blocks_.values.data.get());
  }
  // The rank of value, or value_count() when the host does not hold it.
  std::uint32_t rank_of(std::uint32_t value) const noexcept;
  // The length in bytes of the whole host's UTF-8.
  std::size_t utf8_size() const noexcept { return utf8_size_; }

 private:
  std::uint32_t place_of(std::uint32_t cp);
  std::uint32_t insert(std::uint32_t cp, std::uint64_t* slot);
  void widen();
  void grow_table();

  CompactBlocks& blocks_;
  std::size_t size_ = 0;
  std::size_t value_count_ = 0;
  unsigned width_ = 1;
  unsigned table_bits_ = 0;
  std::size_t utf8_size_ = 0;
  // The last code points looked up, by a hash of their value: a host that
  // cycles through a few values (an expansion repeated) is served here.
  static constexpr unsigned kCacheBits = 8;
  std::uint32_t cache_key_[std::size_t{1} << kCacheBits];
  std::uint32_t cache_place_[std::size_t{1} << kCacheBits];
};

}  // namespace ravelin
