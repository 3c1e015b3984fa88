// Per-version Unicode character data.
//
// Each built-in Unicode version has a namespace (u16, u17, ...) with the same eight
// lookups over constant tables that tools/unicode_tables generates from the
// published data files, and a stateless bundle `Tables` naming them, so that
// NFC and host normalisation are written once as templates over Tables.
// Every lookup accepts any 32-bit value and answers with the property's
// default outside its table; none allocates or throws.
#pragma once

#include <cstdint>

namespace ravelin {

enum class QuickCheck : std::uint8_t { Yes = 0, No = 1, Maybe = 2 };

enum class IdnaStatus : std::uint8_t {
  valid = 0,
  ignored = 1,
  mapped = 2,
  deviation = 3,
  disallowed = 4,
  disallowed_STD3_valid = 5,
  disallowed_STD3_mapped = 6,
};

// The numbering is fixed (AN before EN); the bidi rule tests bit masks of it.
// What the code points that mapping writes for a code point hold (the code
// point itself when it is valid, a deviation or STD3-valid; its mapping when
// it is mapped; nothing otherwise), one bit each. The steps after mapping
// look only for what some code point of the host flags: most hosts need no
// NFC, bidi, joiner or leading-mark work at all.
namespace IdnaFlag {
constexpr std::uint8_t nfc_check = 1;       // NFC quick check not Yes, or a combining class
constexpr std::uint8_t right_to_left = 2;   // bidi class R, AL or AN
constexpr std::uint8_t combining_mark = 4;  // general category M
constexpr std::uint8_t joiner = 8;          // U+200C or U+200D
}  // namespace IdnaFlag

enum class BidiClass : std::uint8_t {
  L = 0, R = 1, AL = 2, AN = 3, EN = 4, ES = 5, ET = 6, CS = 7, NSM = 8,
  BN = 9, B = 10, S = 11, WS = 12, ON = 13, LRE = 14, LRO = 15, RLE = 16,
  RLO = 17, PDF = 18, LRI = 19, RLI = 20, FSI = 21, PDI = 22,
};

enum class JoiningType : std::uint8_t {
  Non_Joining = 0,
  Join_Causing = 1,
  Dual_Joining = 2,
  Left_Joining = 3,
  Right_Joining = 4,
  Transparent = 5,
};

}  // namespace ravelin

// The tables' extern declarations and the lookups' inline bodies, which need
// the enumerations above.
#include "unicode/generated/version_tables.hpp"
#include "unicode/versions.hpp"

namespace ravelin {

// The same declarations for every version namespace; the definitions are in
// src/unicode/generated/. Tables calls the inline bodies so that NFC and host
// normalisation read the tables in their own loops instead of calling out.
#define RAVELIN_UNICODE_TABLES_NAMESPACE(ns)                                          \
  namespace ns {                                                                      \
  extern const char UNICODE_VERSION[];                                                \
  std::uint8_t combining_class(std::uint32_t cp) noexcept;                            \
  bool is_combining_mark(std::uint32_t cp) noexcept;                                  \
  const std::uint32_t* canonical_decomposition(std::uint32_t cp,                      \
                                               std::uint32_t& length) noexcept;       \
  std::uint32_t canonical_compose(std::uint32_t first, std::uint32_t second) noexcept; \
  QuickCheck nfc_quick_check(std::uint32_t cp) noexcept;                              \
  IdnaStatus idna_lookup(std::uint32_t cp, const std::uint32_t*& mapping,             \
                         std::uint32_t& length) noexcept;                             \
  BidiClass bidi_class(std::uint32_t cp) noexcept;                                    \
  JoiningType joining_type(std::uint32_t cp) noexcept;                                \
  struct Tables {                                                                     \
    static const char* version() noexcept { return UNICODE_VERSION; }                 \
    static std::uint8_t combining_class(std::uint32_t cp) noexcept {                  \
      return inline_lookups::combining_class(cp);                                     \
    }                                                                                 \
    static bool is_combining_mark(std::uint32_t cp) noexcept {                        \
      return inline_lookups::is_combining_mark(cp);                                   \
    }                                                                                 \
    static const std::uint32_t* canonical_decomposition(std::uint32_t cp,             \
                                                        std::uint32_t& length) noexcept { \
      return inline_lookups::canonical_decomposition(cp, length);                     \
    }                                                                                 \
    static std::uint32_t canonical_compose(std::uint32_t first,                       \
                                           std::uint32_t second) noexcept {           \
      return inline_lookups::canonical_compose(first, second);                        \
    }                                                                                 \
    static QuickCheck nfc_quick_check(std::uint32_t cp) noexcept {                    \
      return inline_lookups::nfc_quick_check(cp);                                     \
    }                                                                                 \
    static IdnaStatus idna_lookup(std::uint32_t cp, const std::uint32_t*& mapping,    \
                                  std::uint32_t& length) noexcept {                   \
      return inline_lookups::idna_lookup(cp, mapping, length);                        \
    }                                                                                 \
    static IdnaStatus idna_lookup(std::uint32_t cp, const std::uint32_t*& mapping,    \
                                  std::uint32_t& length, std::uint8_t& flags) noexcept { \
      return inline_lookups::idna_lookup(cp, mapping, length, flags);                 \
    }                                                                                 \
    static BidiClass bidi_class(std::uint32_t cp) noexcept {                          \
      return inline_lookups::bidi_class(cp);                                          \
    }                                                                                 \
    static JoiningType joining_type(std::uint32_t cp) noexcept {                      \
      return inline_lookups::joining_type(cp);                                        \
    }                                                                                 \
  };                                                                                  \
  }

#define RAVELIN_DECLARE_TABLES(NS, ID, TEXT) RAVELIN_UNICODE_TABLES_NAMESPACE(NS)
RAVELIN_UNICODE_VERSIONS(RAVELIN_DECLARE_TABLES)
#undef RAVELIN_DECLARE_TABLES
#undef RAVELIN_UNICODE_TABLES_NAMESPACE

// Calls visit with the Tables of version (a value of type u16::Tables, ...)
// and returns what it returns; otherwise for a value outside the registry.
// This is the one switch over versions: code written as a template over
// Tables reaches every built-in version through it. Templates over Tables are
// instantiated, and declared extern, by expanding RAVELIN_UNICODE_VERSIONS
// with a macro that names ns::Tables.
template <class Result, class Visitor>
Result with_unicode_tables(UnicodeVersion version, Result otherwise, Visitor&& visit) {
  switch (version) {
#define RAVELIN_VISIT_TABLES(NS, ID, TEXT) \
  case UnicodeVersion::ID:                 \
    return visit(NS::Tables{});
    RAVELIN_UNICODE_VERSIONS(RAVELIN_VISIT_TABLES)
#undef RAVELIN_VISIT_TABLES
  }
  return otherwise;
}


}  // namespace ravelin
