/*
 * Stores a sequence of code points as a list of its distinct values plus one small number per
 * position, one, two or four bytes wide. While add runs, that number is the value's place in order
 * of first appearance, found through a small cache and then a hash table. finish sorts the values
 * and rewrites places as ranks, after which rank_of can search them. The storage belongs to the
 * CompactBlocks passed in, so a later host can reuse it.
 */
#include "host/compact.hpp"

#include <algorithm>
#include <vector>

#include "core/cancel.hpp"

namespace ravelin {

namespace {

constexpr unsigned kInitialTableBits = 8;

std::size_t utf8_length(std::uint32_t cp) noexcept {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// The top bits of the 64-bit product pick the slot; bits must not be 0, as a shift by 64 is
// undefined.
std::size_t table_slot(std::uint32_t cp, unsigned bits) noexcept {
  return static_cast<std::size_t>((cp * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// A table entry: the code point plus one (so that 0 is an empty slot) and
// its place.
constexpr std::uint64_t entry(std::uint32_t cp, std::uint32_t place) noexcept {
  return (std::uint64_t{cp} + 1) << 32 | place;
}

// The bytes go through memcpy because the block is an unsigned char array. A rank too large for
// width would be cut silently, so widen has to run first.
void store_rank(unsigned char* at, unsigned width, std::uint32_t rank) noexcept {
  if (width == 1) {
    *at = static_cast<unsigned char>(rank);
  } else if (width == 2) {
    const auto narrow = static_cast<std::uint16_t>(rank);
    std::memcpy(at, &narrow, sizeof narrow);
  } else {
    std::memcpy(at, &rank, sizeof rank);
  }
}

}  // namespace

CompactHost::CompactHost(CompactBlocks& blocks) : blocks_(blocks) {
  std::fill(std::begin(cache_key_), std::end(cache_key_), 0u);
  table_bits_ = kInitialTableBits;
  const std::size_t slots = std::size_t{1} << table_bits_;
  std::uint64_t* table = blocks_.table.capacity >= slots ? blocks_.table.data.get()
                                                          : blocks_.table.grow(slots, nullptr, 0);
  // A reused block still holds the previous host's entries, which would be taken for places in
  // this one.
  std::fill(table, table + slots, 0);
}

void CompactHost::reserve(std::size_t count) {
  const std::size_t bytes = (size_ + count) * width_;
  if (blocks_.ranks.capacity < bytes) {
    blocks_.ranks.grow(bytes, blocks_.ranks.data.get(), size_ * width_);
  }
}

// Equal code points get equal places. The probe ends because insert keeps the table at most half
// full.
std::uint32_t CompactHost::place_of(std::uint32_t cp) {
  const std::size_t cached = (cp * 0x9E3779B1u) >> (32 - kCacheBits);
  if (cache_key_[cached] == cp + 1) return cache_place_[cached];
  std::uint64_t* table = blocks_.table.data.get();
  const std::size_t mask = (std::size_t{1} << table_bits_) - 1;
  std::uint32_t place;
  for (std::size_t slot = table_slot(cp, table_bits_);; slot = (slot + 1) & mask) {
    if (table[slot] == 0) {
      // insert may replace the table, so neither table nor slot may be used after it.
      place = insert(cp, table + slot);
      break;
    }
    if (table[slot] >> 32 == std::uint64_t{cp} + 1) {
      place = static_cast<std::uint32_t>(table[slot]);
      break;
    }
  }
  cache_key_[cached] = cp + 1;
  cache_place_[cached] = place;
  return place;
}

std::uint32_t CompactHost::insert(std::uint32_t cp, std::uint64_t* slot) {
  // One byte holds places 0 to 255, so the 257th distinct value, whose place would be 256, widens
  // first.
  if (width_ < 4 && value_count_ == std::size_t{1} << (8 * width_)) widen();
  if (blocks_.values.capacity == value_count_) {
    blocks_.values.grow(std::max<std::size_t>(64, 2 * value_count_), blocks_.values.data.get(),
                        value_count_);
  }
  const auto place = static_cast<std::uint32_t>(value_count_);
  blocks_.values.data[value_count_++] = cp;
  *slot = entry(cp, place);
  // With 256 slots, the 129th value triggers growth (258 > 256). Its entry is already stored, so
  // it moves along with the others.
  if (2 * value_count_ > (std::size_t{1} << table_bits_)) grow_table();
  return place;
}

void CompactHost::grow_table() {
  const std::size_t old_slots = std::size_t{1} << table_bits_;
  ScratchBlock<std::uint64_t> old;
  // The old entries stay alive here until all are rehashed; places do not change, only slots.
  old.data = std::move(blocks_.table.data);
  old.capacity = blocks_.table.capacity;
  blocks_.table.capacity = 0;
  ++table_bits_;
  const std::size_t slots = std::size_t{1} << table_bits_;
  std::uint64_t* table = blocks_.table.grow(slots, nullptr, 0);
  std::fill(table, table + slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < old_slots; ++i) {
    const std::uint64_t e = old.data[i];
    if (e == 0) continue;
    std::size_t slot = table_slot(static_cast<std::uint32_t>((e >> 32) - 1), table_bits_);
    while (table[slot] != 0) slot = (slot + 1) & mask;
    table[slot] = e;
  }
}

// From one byte a rank to two, or two to four: the ranks written so far are
// copied wider into a block of their own.
void CompactHost::widen() {
  const unsigned wider = width_ * 2;
  ScratchBlock<unsigned char> ranks;
  // Room is carried over as a count of ranks, not bytes, so what add or reserve made available
  // still suffices at the new width.
  ranks.grow(std::max(blocks_.ranks.capacity / width_, size_) * wider, nullptr, 0);
  const RankedPoints old(blocks_.ranks.data.get(), width_, nullptr);
  for (std::size_t i = 0; i < size_; ++i) store_rank(ranks.data.get() + i * wider, wider, old.rank(i));
  blocks_.ranks = std::move(ranks);
  width_ = wider;
}

void CompactHost::add(const std::uint32_t* points, std::size_t count) {
  if (blocks_.ranks.capacity < (size_ + count) * width_) {
    // Doubling keeps repeated small adds from copying all ranks each time.
    blocks_.ranks.grow(std::max(2 * blocks_.ranks.capacity, (size_ + count) * width_),
                       blocks_.ranks.data.get(), size_ * width_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t cp = points[i];
    const std::uint32_t place = place_of(cp);
    // place_of may have widened the ranks.
    store_rank(blocks_.ranks.data.get() + size_ * width_, width_, place);
    ++size_;
    utf8_size_ += utf8_length(cp);
  }
}

// For the input c, a, b the places are 0, 1, 2; sorting gives a, b, c, rank_of_place becomes 2, 0,
// 1, and so do the stored ranks. Comparing ranks then orders positions as their code points would.
// The table and cache still hold the old places, so add must not follow.
void CompactHost::finish() {
  std::uint32_t* values = blocks_.values.data.get();
  std::vector<std::uint64_t> order(value_count_);
  for (std::size_t place = 0; place < value_count_; ++place) {
    // The value sits in the high half, so sorting goes by value and the place travels with it.
    order[place] = std::uint64_t{values[place]} << 32 | place;
  }
  std::sort(order.begin(), order.end());
  std::vector<std::uint32_t> rank_of_place(value_count_);
  for (std::size_t rank = 0; rank < value_count_; ++rank) {
    values[rank] = static_cast<std::uint32_t>(order[rank] >> 32);
    rank_of_place[static_cast<std::uint32_t>(order[rank])] = static_cast<std::uint32_t>(rank);
  }
  unsigned char* ranks = blocks_.ranks.data.get();
  unsigned char byte_rank[256];
  // Width 1 means at most 256 values, so the array on the stack covers every place.
  if (width_ == 1) {
    for (std::size_t place = 0; place < value_count_; ++place) {
      byte_rank[place] = static_cast<unsigned char>(rank_of_place[place]);
    }
  }
  const RankedPoints places(ranks, width_, nullptr);
  for_polled_chunks(0, size_, [&](std::size_t from, std::size_t to) {
    if (width_ == 1) {
      for (std::size_t i = from; i < to; ++i) ranks[i] = byte_rank[ranks[i]];
      return;
    }
    for (std::size_t i = from; i < to; ++i) {
      store_rank(ranks + i * width_, width_, rank_of_place[places.rank(i)]);
    }
  });
}

// Needs the order finish makes. An absent value yields the number of distinct values, which no
// stored rank equals.
std::uint32_t CompactHost::rank_of(std::uint32_t value) const noexcept {
  const std::uint32_t* values = blocks_.values.data.get();
  const std::uint32_t* found = std::lower_bound(values, values + value_count_, value);
  if (found == values + value_count_ || *found != value) {
    return static_cast<std::uint32_t>(value_count_);
  }
  return static_cast<std::uint32_t>(found - values);
}

}  // namespace ravelin
