// whole_script_confusable and ascii_lookalike: a label whose skeleton holds
// only ASCII letters, digits and '-' reads as an ASCII name that it is not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "security/scratch.hpp"

namespace ravelin {
namespace security_detail {

inline bool is_ascii_word_point(std::uint32_t cp) noexcept {
  return (cp | 0x20) - 'a' < 26 || cp - '0' < 10 || cp == '-';
}

// Whether cp, once decomposed, is all ASCII letters, digits and '-'.
template <class Tables>
bool decomposes_to_ascii_word(std::uint32_t cp) noexcept {
  if (cp < 0x80) return is_ascii_word_point(cp);
  std::uint32_t jamo[3];
  const std::uint32_t* pieces = nullptr;
  const std::uint32_t count = decompose_point<Tables>(cp, pieces, jamo);
  if (count == 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!(pieces[i] < 0x80 && is_ascii_word_point(pieces[i]))) return false;
  }
  return true;
}

// One code point of the label's NFD: ignorable, or mapped to a prototype that
// decomposes to ASCII letters, digits and '-'.
template <class Tables>
bool maps_to_ascii_word(std::uint32_t cp, std::uint8_t flags) noexcept {
  if ((flags & SecurityFlag::default_ignorable) != 0) return true;
  std::uint32_t length = 0;
  const std::uint32_t* prototype = Tables::confusable_prototype(cp, length);
  if (prototype == nullptr) return decomposes_to_ascii_word<Tables>(cp);
  for (std::uint32_t k = 0; k < length; ++k) {
    if (!decomposes_to_ascii_word<Tables>(prototype[k])) return false;
  }
  return true;
}

// Whether the label's skeleton holds only ASCII letters, digits and '-'.
// Which code points a skeleton holds does not depend on their order, so
// neither NFD needs its ordering, nor the skeleton to be written: the first
// code point that maps outside ASCII answers.
template <class Tables>
bool skeleton_is_ascii_word(const char* label, std::size_t size) {
  // The end of the text and the next poll are one test.
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    std::uint32_t cp = static_cast<unsigned char>(label[pos]);
    if (cp < 0x80) {
      ++pos;
      if (!maps_to_ascii_word<Tables>(cp, 0)) return false;
      continue;
    }
    if (!next_code_point(label, size, pos, cp)) return false;
    const SecurityRecord record = Tables::security(cp);
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = nullptr;
    const std::uint32_t count = (record.flags & SecurityFlag::decomposes) == 0
                                    ? 0
                                    : decompose_point<Tables>(cp, pieces, jamo);
    if (count == 0) {
      if (!maps_to_ascii_word<Tables>(cp, record.flags)) return false;
      continue;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!maps_to_ascii_word<Tables>(pieces[i], piece_flags<Tables>(pieces[i]))) return false;
    }
  }
  return true;
}

}  // namespace security_detail
}  // namespace ravelin
