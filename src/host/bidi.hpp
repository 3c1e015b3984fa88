// The bidi rule for host names that hold right-to-left text: conditions 1 to
// 6 of RFC 5893 section 2, applied to every label of such a host, pure ASCII
// labels included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cancel.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

namespace bidi_detail {

// 0 for a value past the mask, so that no class outside the enumeration is
// ever allowed.
constexpr std::uint32_t bit(BidiClass c) {
  return static_cast<unsigned>(c) < 32 ? 1u << static_cast<unsigned>(c) : 0u;
}

constexpr std::uint32_t right_to_left_markers =
    bit(BidiClass::R) | bit(BidiClass::AL) | bit(BidiClass::AN);

constexpr std::uint32_t allowed_in_ltr =
    bit(BidiClass::L) | bit(BidiClass::EN) | bit(BidiClass::ES) | bit(BidiClass::ET) |
    bit(BidiClass::CS) | bit(BidiClass::NSM) | bit(BidiClass::BN) | bit(BidiClass::ON);

constexpr std::uint32_t allowed_in_rtl =
    bit(BidiClass::R) | bit(BidiClass::AL) | bit(BidiClass::AN) | bit(BidiClass::EN) |
    bit(BidiClass::ES) | bit(BidiClass::ET) | bit(BidiClass::CS) | bit(BidiClass::NSM) |
    bit(BidiClass::BN) | bit(BidiClass::ON);

constexpr std::uint32_t ltr_endings = bit(BidiClass::L) | bit(BidiClass::EN);
constexpr std::uint32_t rtl_endings =
    bit(BidiClass::R) | bit(BidiClass::AL) | bit(BidiClass::AN) | bit(BidiClass::EN);

static_assert(allowed_in_ltr == 0x23F1, "left-to-right set");

}  // namespace bidi_detail

// True when c[0, n) holds a code point of class R, AL or AN: then every
// label of the host, pure ASCII labels included, must satisfy the rule.
template <class Tables, class Points>
bool has_right_to_left(const Points& c, std::size_t n) {
  return any_in_polled_chunks(0, n, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      // Nothing below U+0080 is R, AL or AN, which a test holds the tables to.
      if (c[i] < 0x80) continue;
      if (bidi_detail::bit(Tables::bidi_class(c[i])) & bidi_detail::right_to_left_markers) {
        return true;
      }
    }
    return false;
  });
}

// Conditions 1 to 6 on one label's code points c[0, n).
template <class Tables, class Points>
bool check_bidi_label(const Points& c, std::size_t n) {
  using namespace bidi_detail;
  if (n == 0) return false;
  const BidiClass first = Tables::bidi_class(c[0]);
  bool rtl;
  if (first == BidiClass::R || first == BidiClass::AL) {
    rtl = true;
  } else if (first == BidiClass::L) {
    rtl = false;
  } else {
    return false;
  }
  const std::uint32_t allowed = rtl ? allowed_in_rtl : allowed_in_ltr;
  bool seen_en = false;
  bool seen_an = false;
  BidiClass last = first;
  const bool refused = any_in_polled_chunks(0, n, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const BidiClass cls = Tables::bidi_class(c[i]);
      if (!(bit(cls) & allowed)) return true;
      if (cls == BidiClass::EN) seen_en = true;
      if (cls == BidiClass::AN) seen_an = true;
      if (cls != BidiClass::NSM) last = cls;
    }
    return false;
  });
  if (refused || (rtl && seen_en && seen_an)) return false;
  return (bit(last) & (rtl ? rtl_endings : ltr_endings)) != 0;
}

}  // namespace ravelin
