// whole_script_confusable and ascii_lookalike: a label whose skeleton holds
// only ASCII letters, digits and '-' reads as an ASCII name that it is not:
// "ѕсоре" (whole_script_confusable: one script but Latin) and, in any mix
// of scripts, "gօogle", "ɡoogle", "fo૦" (ascii_lookalike). The label scan
// reads it from the generator's SecurityFlag::ascii_word_skeleton.
//
// Both stand under a top-level label whose users type the label's script:
// the country code of a country whose main script it is ("ѕсоре.ru": what
// Russian users type there is Cyrillic), or a top-level label written in it
// (".рус", ".москва"). ascii_lookalike also stands under the country code
// that allows a country letter the label holds ("þhktb.is": þ is a letter
// there, not a p), and where a code point reads as two ASCII letters or more
// (æ as "ae", œ as "oe"): a ligature is no letter a reader mistakes for
// another ("bærum.no", "œuvre.fr").
#pragma once

#include <cstddef>
#include <cstdint>

#include "security/scratch.hpp"
#include "security/scripts.hpp"
#include "security/top_level.hpp"

namespace ravelin {
namespace security_detail {

// Whether the users of top type the label's script (scripts): top is the
// country code of a country whose main script it is, or is written in it.
template <class Tables>
bool typed_under(const LabelScripts& scripts, const TopLevel& top) {
  if (is_every_script(scripts.resolved)) return false;
  Script script{};
  if (top.country_script(script)) return scripts.resolved.has(static_cast<unsigned>(script));
  if (top.is_ascii()) return false;
  LabelScripts written;
  for (std::size_t pos = 0; pos < top.size();) {
    std::uint32_t cp = static_cast<unsigned char>(top.data()[pos]);
    if (cp < 0x80) {
      ++pos;
    } else if (!next_code_point(top.data(), top.size(), pos, cp)) {
      return false;
    }
    add_scripts<Tables>(Tables::security(cp).script_set, written);
  }
  if (is_every_script(written.resolved)) return false;
  for (int w = 0; w < 4; ++w) {
    if ((scripts.resolved.words[w] & written.resolved.words[w]) != 0) return true;
  }
  return false;
}

// Whether some code point of the label (or of its NFD) has a prototype of
// more than one code point: with an ASCII skeleton, it reads as a ligature.
template <class Tables>
bool holds_ligature(const char* label, std::size_t size) {
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    std::uint32_t cp = static_cast<unsigned char>(label[pos]);
    if (cp < 0x80) {
      ++pos;
      continue;
    }
    if (!next_code_point(label, size, pos, cp)) return false;
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = nullptr;
    const std::uint32_t count = pieces_of<Tables>(cp, pieces, jamo);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t length = 0;
      Tables::confusable_prototype(pieces[i], length);
      if (length > 1) return true;
    }
  }
  return false;
}

}  // namespace security_detail
}  // namespace ravelin
