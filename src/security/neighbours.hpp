// What the rules that judge a code point by its neighbours ask of those
// neighbours: the code point just before or just after it in the label's
// (NFC) text, or none at the label's ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cancel.hpp"
#include "security/scripts.hpp"
#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

// A label's code points, with the neighbours of each.
struct LabelPoints {
  const std::uint32_t* points;
  std::size_t count;

  // The code point before or after points[i]; no_point at the label's ends.
  static constexpr std::uint32_t no_point = 0xFFFFFFFF;
  std::uint32_t before(std::size_t i) const noexcept { return i == 0 ? no_point : points[i - 1]; }
  std::uint32_t after(std::size_t i) const noexcept {
    return i + 1 == count ? no_point : points[i + 1];
  }

  // Whether judge(i) holds for some i, polling on long labels.
  template <class Judge>
  bool any(Judge&& judge) const {
    return any_in_polled_chunks(0, count, [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        if (judge(i)) return true;
      }
      return false;
    });
  }
};

// Whether cp is a decimal digit of any system.
template <class Tables>
bool is_decimal_digit(std::uint32_t cp) noexcept {
  if (cp < 0x80) return cp - '0' < 10u;
  return cp != LabelPoints::no_point && Tables::security(cp).digit != 0;
}

// Whether cp's Script_Extensions hold script.
template <class Tables>
bool has_script(std::uint32_t cp, Script script) noexcept {
  return cp != LabelPoints::no_point &&
         Tables::script_extensions(cp).has(static_cast<unsigned>(script));
}

}  // namespace security_detail
}  // namespace ravelin
