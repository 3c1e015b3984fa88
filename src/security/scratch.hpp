// What the skeleton and the display rules share: per-thread scratch for the
// code points of a label, UTF-8 decoding into it, and canonical
// decompositions read one code point at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/cancel.hpp"
#include "core/errors.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "host/normalize.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

// The code points of a text or label, their NFD and their skeleton, kept per
// thread: only a label that needs its code points (an NFD, a skeleton or an
// xn-- form) or a skeleton of non-ASCII text reaches them.
struct SecurityScratch {
  ScratchBlock<std::uint32_t> points;
  ScratchBlock<std::uint32_t> nfd;
  ScratchBlock<std::uint32_t> skeleton;
  ScratchBlock<std::uint32_t> order;
  // The ASCII form of a host whose safe display is asked for, when it is
  // written beside the Unicode form.
  std::string ascii;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_security;

  std::size_t bytes_held() const noexcept {
    return points.bytes_held() + nfd.bytes_held() + skeleton.bytes_held() + order.bytes_held() +
           ascii.capacity();
  }
};

// A lease taken only when a host first needs the scratch: most hosts never do.
class LazyScratch {
 public:
  SecurityScratch& get() {
    if (!lease_) lease_.emplace();
    return **lease_;
  }

 private:
  std::optional<ScratchLease<SecurityScratch>> lease_;
};

// Appending to a scratch block that grows as needed, keeping what it holds.
class PointSink {
 public:
  PointSink(ScratchBlock<std::uint32_t>& block, std::size_t expected)
      : block_(block),
        points_(block.capacity >= expected ? block.data.get() : block.grow(expected, nullptr, 0)) {}

  void reserve_more(std::size_t more) {
    if (block_.capacity - size_ < more)
      points_ = block_.grow(2 * block_.capacity + more, points_, size_);
  }
  void push(std::uint32_t cp) {
    reserve_more(1);
    points_[size_++] = cp;
  }
  std::uint32_t* data() const noexcept { return points_; }
  std::size_t size() const noexcept { return size_; }

 private:
  ScratchBlock<std::uint32_t>& block_;
  std::uint32_t* points_;
  std::size_t size_ = 0;
};

// The code point whose lead byte (0x80 or above) is text[pos]; false for
// malformed UTF-8.
inline bool next_code_point(const char* text, std::size_t size, std::size_t& pos,
                            std::uint32_t& cp) noexcept {
  ErrorCode error{};
  return decode_utf8_sequence(text, size, pos, cp, error);
}

// next_code_point for a long run of letters: three bytes, the most common
// length there (the scripts of Asia), are read without the general
// decoder's branches.
inline bool next_letter_point(const char* text, std::size_t size, std::size_t& pos,
                              std::uint32_t& cp) noexcept {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if ((lead & 0xF0) == 0xE0 && size - pos >= 3) {
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    const auto third = static_cast<unsigned char>(text[pos + 2]);
    const std::uint32_t value =
        (std::uint32_t{lead & 0x0Fu} << 12) | (std::uint32_t{second & 0x3Fu} << 6) | (third & 0x3Fu);
    if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && value >= 0x800 &&
        value - 0xD800 >= 0x800) {
      cp = value;
      pos += 3;
      return true;
    }
  }
  return next_code_point(text, size, pos, cp);
}

// Decodes text[0, size) into block; false at a malformed sequence.
inline bool decode_into(const char* text, std::size_t size, ScratchBlock<std::uint32_t>& block,
                 std::size_t& count) {
  std::uint32_t* points = block.capacity >= size ? block.data.get() : block.grow(size, nullptr, 0);
  count = 0;
  // The end of the text and the next poll are one test.
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      points[count++] = byte;
      ++pos;
      continue;
    }
    std::uint32_t cp = 0;
    if (!next_code_point(text, size, pos, cp)) return false;
    points[count++] = cp;
  }
  return true;
}

// Points pieces at the full canonical decomposition of cp and returns its
// length; 0 when cp has none.
template <class Tables>
inline std::uint32_t decompose_point(std::uint32_t cp, const std::uint32_t*& pieces,
                                     std::uint32_t (&jamo)[3]) noexcept {
  const unsigned jamo_count = hangul_decompose(cp, jamo);
  if (jamo_count != 0) {
    pieces = jamo;
    return jamo_count;
  }
  std::uint32_t length = 0;
  pieces = Tables::canonical_decomposition(cp, length);
  return pieces == nullptr ? 0 : length;
}

// cp's full canonical decomposition in pieces, or cp itself (pieces then
// points at cp, which must outlive its use) when it has none; 1 to 4 pieces.
template <class Tables>
inline std::uint32_t pieces_of(const std::uint32_t& cp, const std::uint32_t*& pieces,
                               std::uint32_t (&jamo)[3]) noexcept {
  const std::uint32_t count = decompose_point<Tables>(cp, pieces, jamo);
  if (count != 0) return count;
  pieces = &cp;
  return 1;
}

// The security flags of a piece of a decomposition: the skeleton reads only
// whether it is ignorable, which no ASCII code point is, so ASCII needs no
// table read.
template <class Tables>
inline std::uint8_t piece_flags(std::uint32_t piece) noexcept {
  return piece < 0x80 ? 0 : Tables::security(piece).flags;
}

template <class Tables>
void append_decomposition(std::uint32_t cp, PointSink& out) {
  std::uint32_t jamo[3];
  const std::uint32_t* pieces = nullptr;
  const std::uint32_t count = decompose_point<Tables>(cp, pieces, jamo);
  if (count == 0) {
    out.push(cp);
    return;
  }
  out.reserve_more(count);
  for (std::uint32_t k = 0; k < count; ++k) out.push(pieces[k]);
}

template <class Tables>
std::uint8_t combining_class_of(std::uint32_t cp) noexcept {
  // Nothing below U+0300 has a combining class.
  return cp < 0x0300 ? 0 : Tables::combining_class(cp);
}

// A code point's combining class, looked up only when an order check asks.
template <class Tables>
class LazyClass {
 public:
  void set(std::uint32_t cp, int cls) noexcept {
    cp_ = cp;
    class_ = cls;
  }
  std::uint8_t get() noexcept {
    if (class_ < 0) class_ = combining_class_of<Tables>(cp_);
    return static_cast<std::uint8_t>(class_);
  }

 private:
  std::uint32_t cp_ = 0;
  int class_ = 0;  // -1 until looked up
};

// The Unicode form host_to_unicode_into gave: the text, or its buffer.
struct UnicodeForm {
  const char* data;
  std::size_t size;
};

inline UnicodeForm unicode_form(const HostOutcome& outcome, const char* text, std::size_t size,
                                const std::string& unicode) noexcept {
  if (outcome.unicode_is_text) return UnicodeForm{text, size};
  return UnicodeForm{unicode.data(), unicode.size()};
}

}  // namespace security_detail
}  // namespace ravelin
