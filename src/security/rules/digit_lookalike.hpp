// digit_lookalike: a letter that reads as a digit, next to a digit
// ("officeკ65", "1շ"): the number a reader sees is not the one written. The
// set is the generator's (SecurityFlag::reads_as_digit: the code points that
// are no decimal digit and whose prototype in confusables.txt is an ASCII
// digit, and its hand list).
#pragma once

#include <cstddef>
#include <cstdint>

#include "security/neighbours.hpp"
#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

template <class Tables>
bool digit_lookalike_breaks(const LabelPoints& label) {
  return label.any([&](std::size_t i) {
    const std::uint32_t cp = label.points[i];
    if (cp < 0x80 || (Tables::security(cp).flags & SecurityFlag::reads_as_digit) == 0) {
      return false;
    }
    return is_decimal_digit<Tables>(label.before(i)) || is_decimal_digit<Tables>(label.after(i));
  });
}

}  // namespace security_detail
}  // namespace ravelin
