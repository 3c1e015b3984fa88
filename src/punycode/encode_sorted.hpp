// The encoder for labels too long for the short-label encoder: the code
// points are ordered by value once, and each delta is a count of positions
// already written, kept in a bitset with a Fenwick tree over its blocks, so
// that a label costs O(n log n) whatever its number of distinct values.
// Internal to the codec; punycode_encode_points dispatches to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ravelin {
namespace punycode_digits {

// Appends "xn--", the basic code points, the delimiter if there were any, and
// the Punycode digits of points[0, size) to out. size is at most 2^32 - 1, so
// that a position fits the low half of a 64-bit sort key; the values may be
// any 32-bit numbers with at least one of them 0x80 or above. Returns false
// where a delta passes 64 bits, having appended part of the form.
bool encode_sorted(const std::uint32_t* points, std::size_t size, std::string& out);

}  // namespace punycode_digits
}  // namespace ravelin
