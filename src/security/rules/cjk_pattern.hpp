// cjk_pattern: the Japanese marks that belong next to kana, and the
// stroke-like ideographs and katakana, out of their context. The prolonged
// sound mark ー and the middle dot ・ with no kana beside them read as a
// hyphen and a dot; the iteration marks ヽ and ヾ repeat a katakana and
// mean nothing after anything else; and ノ, 丿, 丶, 一 and the like read as
// '/', '\' or '-' beside a letter or digit that is not CJK
// ("google.comノevil.jp").
#pragma once

#include <cstddef>
#include <cstdint>

#include "security/neighbours.hpp"
#include "security/scripts.hpp"
#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

constexpr std::uint32_t katakana_middle_dot = 0x30FB;
constexpr std::uint32_t prolonged_sound_mark = 0x30FC;
constexpr std::uint32_t katakana_iteration_mark = 0x30FD;
constexpr std::uint32_t katakana_voiced_iteration_mark = 0x30FE;

// The stroke-like code points: what reads as '/', '\', '-' or '|'.
constexpr bool is_cjk_stroke(std::uint32_t cp) noexcept {
  switch (cp) {
    case 0x30CE:  // ノ KATAKANA LETTER NO: '/'
    case 0x4E00:  // 一 '-'
    case 0x4E28:  // 丨 '|'
    case 0x4E36:  // 丶 '\'
    case 0x4E3F:  // 丿 '/'
    case 0x4E40:  // 乀 '\'
    case 0x4E41:  // 乁 '\'
      return true;
    default:
      return false;
  }
}

// Whether the rule judges cp by its neighbours: the four kana marks or a stroke.
constexpr bool is_cjk_contextual(std::uint32_t cp) noexcept {
  return cp >= 0x30CE && (cp - katakana_middle_dot < 4u || is_cjk_stroke(cp));
}

// A neighbour that lets ー or ・ stand: kana, but not another of the two.
template <class Tables>
bool is_kana_neighbour(std::uint32_t cp) noexcept {
  return cp != katakana_middle_dot && cp != prolonged_sound_mark &&
         (has_script<Tables>(cp, Script::Hiragana) || has_script<Tables>(cp, Script::Katakana));
}

// A letter or digit that is not CJK: an ASCII letter or digit, a decimal
// digit of any system, or a code point of a script other than Han, the kana,
// Hangul and Bopomofo (Common and Inherited are no script here).
template <class Tables>
bool is_non_cjk_letter_or_digit(std::uint32_t cp) noexcept {
  if (cp == LabelPoints::no_point) return false;
  if (cp < 0x80) return (cp | 0x20) - 'a' < 26u || cp - '0' < 10u;
  if (Tables::security(cp).digit != 0) return true;
  const ScriptSet& set = Tables::script_extensions(cp);
  const std::uint64_t first = set.words[0];
  if ((first & (bit(Script::Common) | bit(Script::Inherited))) != 0) return false;
  constexpr std::uint64_t cjk = bit(Script::Han) | bit(Script::Hiragana) |
                                bit(Script::Katakana) | bit(Script::Hangul) |
                                bit(Script::Bopomofo);
  return (first & cjk) == 0 && !set.empty();
}

template <class Tables>
bool cjk_pattern_breaks(const LabelPoints& label) {
  return label.any([&](std::size_t i) {
    const std::uint32_t cp = label.points[i];
    if (!is_cjk_contextual(cp)) return false;
    const std::uint32_t before = label.before(i);
    const std::uint32_t after = label.after(i);
    if (cp == katakana_middle_dot || cp == prolonged_sound_mark) {
      return !is_kana_neighbour<Tables>(before) && !is_kana_neighbour<Tables>(after);
    }
    if (cp == katakana_iteration_mark || cp == katakana_voiced_iteration_mark) {
      return !has_script<Tables>(before, Script::Katakana);
    }
    return is_non_cjk_letter_or_digit<Tables>(before) || is_non_cjk_letter_or_digit<Tables>(after);
  });
}

}  // namespace security_detail
}  // namespace ravelin
