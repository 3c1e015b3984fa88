// whole_script_confusable and ascii_lookalike: a label whose skeleton holds
// only ASCII letters, digits and '-' reads as an ASCII name that it is not:
// "ѕсоре" (whole_script_confusable: one script but Latin) and, in any mix
// of scripts, "gօogle", "ɡoogle", "fo૦" (ascii_lookalike). The label scan
// reads it from the generator's SecurityFlag::ascii_word_skeleton.
//
// Both stand under the country code whose users type the label's script
// ("ѕсоре.ru": what Russian users type there is Cyrillic), and
// ascii_lookalike under the country code that allows a country letter the
// label holds ("þhktb.is": þ is a letter there, not a p).
#pragma once

#include "security/scripts.hpp"
#include "security/top_level.hpp"

namespace ravelin {
namespace security_detail {

// Whether the label's script is the main script of the country whose code
// the top-level label is.
inline bool in_country_script(const LabelScripts& scripts, const TopLevel& top) noexcept {
  Script script{};
  return top.country_script(script) && !is_every_script(scripts.resolved) &&
         scripts.resolved.has(static_cast<unsigned>(script));
}

}  // namespace security_detail
}  // namespace ravelin
