// country_letter: þ and ð outside .is and .fo, ə outside .az. Icelandic,
// Faroese and Azerbaijani spell with them; anywhere else a reader takes them
// for p, d and e.
#pragma once

#include <cstdint>

#include "security/top_level.hpp"

namespace ravelin {
namespace security_detail {

// The letters, one bit each, and the top-level labels each is shown under.
struct CountryLetter {
  std::uint32_t code_point;
  const char* countries[2];
};
constexpr CountryLetter country_letters[] = {
    {0x00FE, {"is", "fo"}},  // þ
    {0x00F0, {"is", "fo"}},  // ð
    {0x0259, {"az", nullptr}},  // ə
};

// The bit of cp in a set of country letters; 0 for any other code point.
constexpr std::uint8_t country_letter_bit(std::uint32_t cp) noexcept {
  if (cp > 0x0259) return 0;
  for (std::uint8_t i = 0; i < sizeof country_letters / sizeof country_letters[0]; ++i) {
    if (country_letters[i].code_point == cp) return static_cast<std::uint8_t>(1u << i);
  }
  return 0;
}

// The country letters of letters (a set of bits) that top allows.
inline std::uint8_t country_letters_allowed(std::uint8_t letters, const TopLevel& top) noexcept {
  std::uint8_t allowed = 0;
  for (std::uint8_t i = 0; i < sizeof country_letters / sizeof country_letters[0]; ++i) {
    if ((letters >> i & 1u) == 0) continue;
    for (const char* country : country_letters[i].countries) {
      if (country != nullptr && top.is(country)) allowed |= static_cast<std::uint8_t>(1u << i);
    }
  }
  return allowed;
}

}  // namespace security_detail
}  // namespace ravelin
