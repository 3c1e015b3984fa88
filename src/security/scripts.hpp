// Script sets as the display rules read them: UTS #39's augmented
// Script_Extensions, the resolved set of a label, and its restriction level.
#pragma once

#include <cstdint>

#include "security/display.hpp"
#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

// Every script the display rules name is a bit of the first word.
static_assert(static_cast<unsigned>(Script::Korean) < 64, "the named scripts leave the first word");

constexpr std::uint64_t bit(Script script) noexcept {
  return std::uint64_t{1} << static_cast<unsigned>(script);
}

constexpr std::uint64_t every_script_word = ~std::uint64_t{0};
constexpr ScriptSet every_script{
    {every_script_word, every_script_word, every_script_word, every_script_word}};

inline bool is_every_script(const ScriptSet& set) noexcept {
  return (set.words[0] & set.words[1] & set.words[2] & set.words[3]) == every_script_word;
}

// The script sets of a label: the resolved set (the intersection of the
// augmented Script_Extensions of its code points, Common and Inherited
// counting as every script) and the same of the code points whose set does
// not hold Latin.
struct LabelScripts {
  ScriptSet resolved = every_script;
  ScriptSet latinless = every_script;

  // ASCII letters are Latin; their sets are added once, at the end.
  void add_ascii_letters() noexcept {
    resolved.words[0] &= bit(Script::Latin);
    for (int w = 1; w < 4; ++w) resolved.words[w] = 0;
  }

  // One script other than Latin (counting the augmented ones as theirs).
  bool one_script_but_latin() const noexcept {
    return !resolved.empty() && !is_every_script(resolved) &&
           !resolved.has(static_cast<unsigned>(Script::Latin));
  }
};

// Intersects the label's sets with a code point's augmented Script_Extensions.
template <class Tables>
void add_scripts(std::uint16_t index, LabelScripts& scripts) noexcept {
  const ScriptSet& set = Tables::script_set(index);
  std::uint64_t first = set.words[0];
  if ((first & (bit(Script::Common) | bit(Script::Inherited))) != 0) return;
  if ((first & bit(Script::Han)) != 0) {
    first |= bit(Script::Han_with_Bopomofo) | bit(Script::Japanese) | bit(Script::Korean);
  }
  if ((first & (bit(Script::Hiragana) | bit(Script::Katakana))) != 0)
    first |= bit(Script::Japanese);
  if ((first & bit(Script::Hangul)) != 0) first |= bit(Script::Korean);
  if ((first & bit(Script::Bopomofo)) != 0) first |= bit(Script::Han_with_Bopomofo);
  scripts.resolved.words[0] &= first;
  for (int w = 1; w < 4; ++w) scripts.resolved.words[w] &= set.words[w];
  if ((first & bit(Script::Latin)) == 0) {
    scripts.latinless.words[0] &= first;
    for (int w = 1; w < 4; ++w) scripts.latinless.words[w] &= set.words[w];
  }
}

// Highly Restrictive: a single script, or covered by Latin with Han,
// Hiragana and Katakana, with Han and Bopomofo, or with Han and Hangul.
// Moderately: that, or covered by Latin and one other Recommended script
// but Cyrillic and Greek. Latin with X covers the label exactly when every
// code point whose set lacks Latin has X, that is when X is in the
// intersection of those sets (latinless); the augmented sets make Japanese,
// Han_with_Bopomofo and Korean stand for the three groups.
inline bool within_restriction_level(const LabelScripts& scripts, DisplayLevel level) noexcept {
  if (!scripts.resolved.empty()) return true;
  constexpr std::uint64_t highly =
      bit(Script::Han_with_Bopomofo) | bit(Script::Japanese) | bit(Script::Korean);
  constexpr std::uint64_t recommended = (std::uint64_t{1} << recommended_script_count) - 1;
  constexpr std::uint64_t moderately =
      recommended & ~(bit(Script::Common) | bit(Script::Inherited) | bit(Script::Latin) |
                      bit(Script::Cyrillic) | bit(Script::Greek));
  const std::uint64_t groups = level == DisplayLevel::high ? highly : highly | moderately;
  return (scripts.latinless.words[0] & groups) != 0;
}

}  // namespace security_detail
}  // namespace ravelin
