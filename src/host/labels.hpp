// Splitting, the step of host normalisation after NFC: the normalised host is
// cut into labels at U+002E, and an "xn--" label is decoded, so that the
// checks and the output read every label as code points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/limits.hpp"
#include "host/compact.hpp"
#include "host/host_error.hpp"
#include "punycode/decode.hpp"

#if defined(__SSE2__) && defined(__GNUC__)
#define RAVELIN_LABELS_SSE2 1
#include <emmintrin.h>
#endif

namespace ravelin {

// One label as the checks and the output read it: its code points (the
// decoded form of an "xn--" label) and, for an "xn--" label, its text as it
// stood after mapping and NFC, which is all ASCII. A label of a compact host
// too long to copy out (host/compact.hpp) has no points: it is read through
// ranked, and is never an "xn--" label.
struct HostLabel {
  const std::uint32_t* points;
  std::size_t size;
  bool was_ace;
  const std::uint32_t* ace_text;
  std::size_t ace_size;
  const RankedPoints* ranked = nullptr;
};

// f(points) with the label's code points, as a pointer or through ranks: the
// checks and the output are written once for either.
template <class F>
decltype(auto) with_label_points(const HostLabel& label, F&& f) {
  if (label.points != nullptr) return f(label.points);
  return f(*label.ranked);
}

// The end of the label that starts at points[start]: the next '.' or size.
// Four code points are compared at a time: every host is split, and a loop
// of one comparison per code point mispredicts its exit once per label.
inline std::size_t label_end(const std::uint32_t* points, std::size_t start,
                             std::size_t size) noexcept {
#if RAVELIN_LABELS_SSE2
  const __m128i dot = _mm_set1_epi32('.');
  for (; size - start >= 4; start += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(points + start));
    const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, dot)));
    if (found != 0) return start + static_cast<std::size_t>(__builtin_ctz(found));
  }
#endif
  while (start < size && points[start] != '.') ++start;
  return start;
}

// Where an "xn--" label is decoded: the decoder takes no label longer than
// max_label_bytes, so a fixed buffer holds any label it accepts, with the
// room past it that the decoder works in.
struct AceLabelBuffer {
  char bytes[max_label_bytes];
  std::uint32_t points[max_label_bytes + punycode_decode_padding];
};

// Reads the label piece[0, length) into label. An "xn--" piece is decoded into
// buffer, replacing what it held, so label points into it until the next
// call. Anything but HostError::none fails the host: an empty label, or an
// "xn--" label that does not decode. bytes, when not null, is the piece as
// the ASCII text it is, which the decoder then reads in place.
HostError read_label(const std::uint32_t* piece, std::size_t length, AceLabelBuffer& buffer,
                     HostLabel& label, const char* bytes = nullptr);

}  // namespace ravelin
