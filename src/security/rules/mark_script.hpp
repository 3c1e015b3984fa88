// mark_script: a nonspacing mark of a script that the letter it sits on
// lacks, such as an Arabic fatha or the kana voicing marks on a Latin
// letter. Such a mark is drawn where no reader of either script expects it,
// and can pass for a dot or an accent. Marks of Common or Inherited script
// (U+0301 and most accents) sit on any letter; the generator flags the
// others (SecurityFlag::script_bound_mark).
#pragma once

#include <cstdint>

#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

// Whether the mark whose Script_Extensions are mark_set (a script-bound
// mark) shares a script with base's.
template <class Tables>
bool mark_shares_script(std::uint16_t mark_set, std::uint32_t base) noexcept {
  const ScriptSet& mark = Tables::script_set(mark_set);
  const ScriptSet& letter = Tables::script_extensions(base);
  for (int w = 0; w < 4; ++w) {
    if ((mark.words[w] & letter.words[w]) != 0) return true;
  }
  return false;
}

}  // namespace security_detail
}  // namespace ravelin
