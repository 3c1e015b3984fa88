// Placeholder until tools/unicode_tables generates this unit.
#include "unicode/tables.hpp"

namespace ravelin {
namespace u16 {
const char UNICODE_VERSION[] = "16.0.0";
std::uint8_t combining_class(std::uint32_t) noexcept { return 0; }
bool is_combining_mark(std::uint32_t) noexcept { return false; }
// Null means that no decomposition is stored for the code point: nfd_into then copies it as it
// stands and never reads length.
const std::uint32_t* canonical_decomposition(std::uint32_t, std::uint32_t& length) noexcept {
  length = 0;
  return nullptr;
}
// Zero is the answer for a pair that does not compose; nfc_into then writes the second code point
// out on its own.
std::uint32_t canonical_compose(std::uint32_t, std::uint32_t) noexcept { return 0; }
QuickCheck nfc_quick_check(std::uint32_t) noexcept { return QuickCheck::Yes; }
IdnaStatus idna_lookup(std::uint32_t, const std::uint32_t*& mapping, std::uint32_t& length) noexcept {
  mapping = nullptr;
  length = 0;
  return IdnaStatus::disallowed;
}
BidiClass bidi_class(std::uint32_t) noexcept { return BidiClass::L; }
JoiningType joining_type(std::uint32_t) noexcept { return JoiningType::Non_Joining; }
}  // namespace u16
}  // namespace ravelin
