// dot_above: U+0307 COMBINING DOT ABOVE on i, j or l, or on the dotless
// letters ı and ȷ, and any nonspacing mark on ı or ȷ: "pi̇xel" and "pı̀xel"
// read as "pixel". Read on the label's NFD, where other marks may come
// between the letter and the dot.
#pragma once

#include <cstdint>

namespace ravelin {
namespace security_detail {

constexpr std::uint32_t combining_dot_above = 0x0307;

// Whether mark, a nonspacing mark whose base (the code point before it in
// the NFD that is no nonspacing mark) is base, breaks the rule.
constexpr bool dot_above_breaks(std::uint32_t base, std::uint32_t mark) noexcept {
  const bool dotless = base == 0x0131 || base == 0x0237;  // ı, ȷ
  return dotless ||
         (mark == combining_dot_above && (base == 'i' || base == 'j' || base == 'l'));
}

}  // namespace security_detail
}  // namespace ravelin
