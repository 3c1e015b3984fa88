// lookalike_punctuation: a code point that reads as punctuation a reader
// parses a host or URL by, faking a hyphen, a dot, a slash or a quote
// ("abc‐def", "google·com"). The set is the generator's
// (SecurityFlag::reads_as_punctuation: confusables.txt and its hand list),
// less the kana marks and strokes that cjk_pattern judges in context. A
// middle dot between two l under .cat stands: Catalan spells "l·l" so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "security/neighbours.hpp"
#include "security/rules/cjk_pattern.hpp"
#include "security/top_level.hpp"
#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

constexpr std::uint32_t middle_dot = 0x00B7;

template <class Tables>
bool lookalike_punctuation_breaks(const LabelPoints& label, const TopLevel& top) {
  return label.any([&](std::size_t i) {
    const std::uint32_t cp = label.points[i];
    if (cp < 0x80 || (Tables::security(cp).flags & SecurityFlag::reads_as_punctuation) == 0 ||
        is_cjk_contextual(cp)) {
      return false;
    }
    const bool catalan_ela_geminada =
        cp == middle_dot && label.before(i) == 'l' && label.after(i) == 'l' && top.is("cat");
    return !catalan_ela_geminada;
  });
}

}  // namespace security_detail
}  // namespace ravelin
