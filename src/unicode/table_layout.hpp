// Record types and read helpers shared by the generated files in
// src/unicode/generated/. tools/unicode_tables/README.md describes how the
// generator fills them; the lookups in the generated files are the only users.
#pragma once

#include <cstdint>

namespace ravelin {

// Defined in unicode/tables.hpp, which includes this header through the
// generated ones; the records only need the sizes.
enum class IdnaStatus : std::uint8_t;
enum class JoiningType : std::uint8_t;

namespace table_layout {

// Record of a code point's stored full decomposition: payload[offset ..
// offset + length).
struct DecompositionRecord {
  std::uint16_t offset;
  std::uint8_t length;
};

// Record of a first code point's composition pairs: pairs[offset .. offset +
// count), sorted by second code point.
struct CompositionRecord {
  std::uint16_t offset;
  std::uint8_t count;
};

struct CompositionPair {
  std::uint32_t second;
  std::uint32_t composite;
};

// One distinct (status, mapping, flags) triple of the IDNA table; the
// mapping is payload[offset .. offset + length), the flags are IdnaFlag bits.
struct IdnaRecord {
  std::uint16_t offset;
  IdnaStatus status;
  std::uint8_t length;
  std::uint8_t flags;
};

// Record of a code point's confusable prototype: payload[offset .. offset +
// length).
struct PrototypeRecord {
  std::uint16_t offset;
  std::uint8_t length;
};

struct MarkRange {
  std::uint32_t start;
  std::uint32_t end;
};

struct JoiningRange {
  std::uint32_t start;
  std::uint32_t end;
  JoiningType type;
};

// The caller has already checked cp against the table's bounds, so the
// stage-1 index is in range.
template <unsigned Shift, typename Stage1, typename Stage2>
inline Stage2 two_stage(const Stage1* stage1, const Stage2* stage2, std::uint32_t cp) noexcept {
  const std::uint32_t block = stage1[cp >> Shift];
  return stage2[(block << Shift) | (cp & ((std::uint32_t{1} << Shift) - 1))];
}

// Binary search over sorted, non-overlapping inclusive ranges; null when no
// range holds cp.
template <typename Range>
inline const Range* find_range(const Range* ranges, std::uint32_t count, std::uint32_t cp) noexcept {
  std::uint32_t low = 0;
  std::uint32_t high = count;
  while (low < high) {
    const std::uint32_t mid = (low + high) / 2;
    if (cp < ranges[mid].start) {
      high = mid;
    } else if (cp <= ranges[mid].end) {
      return &ranges[mid];
    } else {
      low = mid + 1;
    }
  }
  return nullptr;
}

// An entry of the table of Latin letters that read as an ASCII letter: the
// code point and its letter in one value, so that the table is one sorted
// array of 32-bit values, in code point order.
constexpr std::uint32_t latin_letter(std::uint32_t cp, char letter) noexcept {
  return cp << 8 | static_cast<unsigned char>(letter);
}

// Binary search over latin_letter entries; 0 when none is cp's. The caller
// has already checked cp against the table's bounds, so cp << 8 keeps every
// bit of cp.
inline char find_latin_letter(const std::uint32_t* entries, std::uint32_t count,
                              std::uint32_t cp) noexcept {
  const std::uint32_t key = cp << 8;
  std::uint32_t low = 0;
  std::uint32_t high = count;
  while (low < high) {
    const std::uint32_t mid = (low + high) / 2;
    if (entries[mid] < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == count || entries[low] >> 8 != cp) return 0;
  return static_cast<char>(entries[low] & 0xFF);
}

}  // namespace table_layout
}  // namespace ravelin
