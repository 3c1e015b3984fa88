// Per-version Unicode character data.
//
// Each built-in Unicode version has a namespace (u16, u17, ...) with the same
// lookups (eight for IDNA and NFC, three for the security rules of UTS #39,
// one for lookalike Latin letters) over constant tables that
// tools/unicode_tables generates from the published data files, and a
// stateless bundle `Tables` naming them, so that NFC and host normalisation
// are written once as templates over Tables.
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

// What the code points that mapping writes for a code point hold (the code
// point itself when it is valid, a deviation or has a STD3 status; its
// mapping when it is mapped or disallowed_STD3_mapped; nothing otherwise),
// one bit each, and whether its status is a STD3 one. The steps after
// mapping look only for what some code point of the host flags: most hosts
// need no NFC, bidi, joiner, leading-mark or STD3 work at all.
namespace IdnaFlag {
constexpr std::uint8_t nfc_check = 1;       // NFC quick check not Yes, or a combining class
constexpr std::uint8_t right_to_left = 2;   // bidi class R, AL or AN
constexpr std::uint8_t combining_mark = 4;  // general category M
constexpr std::uint8_t joiner = 8;          // U+200C or U+200D
// disallowed_STD3_valid or disallowed_STD3_mapped (data before 16.0.0):
// under the STD3 rules the code point is kept, and judged after NFC.
constexpr std::uint8_t std3_status = 16;
}  // namespace IdnaFlag

// The numbering is fixed (AN before EN); the bidi rule tests bit masks of it.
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

// A set of scripts, one bit per script: what Script_Extensions gives a code
// point. Bits are numbered as Script below for the scripts the security
// rules name, then every other script of the version's
// PropertyValueAliases.txt in order of short name (the generator's
// SCRIPT_ORDER). Common and Inherited are bits like any other here; the
// rules that count them as every script do so themselves.
struct ScriptSet {
  std::uint64_t words[4];

  bool has(unsigned script) const noexcept { return (words[script >> 6] >> (script & 63)) & 1u; }
  void add(unsigned script) noexcept { words[script >> 6] |= std::uint64_t{1} << (script & 63); }
  bool empty() const noexcept { return (words[0] | words[1] | words[2] | words[3]) == 0; }
};

// The numbers of the scripts that the security rules name: the 31
// Recommended scripts of UAX #31, then the three that UTS #39 augments a set
// with. The generator numbers them first, in this order.
enum class Script : std::uint8_t {
  Common, Inherited, Latin, Greek, Cyrillic, Han, Hiragana, Katakana, Hangul, Bopomofo,
  Arabic, Armenian, Bengali, Devanagari, Ethiopic, Georgian, Gujarati, Gurmukhi, Hebrew,
  Kannada, Khmer, Lao, Malayalam, Myanmar, Oriya, Sinhala, Tamil, Telugu, Thaana, Thai,
  Tibetan,
  Han_with_Bopomofo, Japanese, Korean,
};
constexpr unsigned recommended_script_count = 31;  // Common .. Tibetan

// One code point's security properties, from one table walk: its
// Script_Extensions set (an index that Tables::script_set resolves), the
// SecurityFlag bits, and its decimal digit value plus one (0 when it is not
// a decimal digit, general category Nd).
struct SecurityRecord {
  std::uint16_t script_set;
  std::uint8_t flags;
  std::uint8_t digit;
};

namespace SecurityFlag {
constexpr std::uint8_t allowed = 1;             // Identifier_Status Allowed
constexpr std::uint8_t nonspacing_mark = 2;     // general category Mn or Me
constexpr std::uint8_t default_ignorable = 4;   // Default_Ignorable_Code_Point
constexpr std::uint8_t decomposes = 8;          // a canonical decomposition (NFD changes it)
// The sets the display rules read (src/security/rules/):
// the skeleton of the code point is only ASCII letters, digits and '-', or nothing
constexpr std::uint8_t ascii_word_skeleton = 16;
// non-ASCII, and reads as punctuation of a host or URL (its prototype, or a hand list)
constexpr std::uint8_t reads_as_punctuation = 32;
// non-ASCII, no decimal digit, and reads as one (its prototype, or a hand list)
constexpr std::uint8_t reads_as_digit = 64;
// a nonspacing mark whose Script_Extensions hold neither Common nor Inherited
constexpr std::uint8_t script_bound_mark = 128;
}  // namespace SecurityFlag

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
  SecurityRecord security(std::uint32_t cp) noexcept;                                 \
  const ScriptSet& script_set(std::uint16_t index) noexcept;                          \
  const std::uint32_t* confusable_prototype(std::uint32_t cp,                         \
                                            std::uint32_t& length) noexcept;          \
  char latin_letter_base(std::uint32_t cp) noexcept;                                  \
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
    static SecurityRecord security(std::uint32_t cp) noexcept {                       \
      return inline_lookups::security(cp);                                            \
    }                                                                                 \
    static const ScriptSet& script_set(std::uint16_t index) noexcept {                \
      return inline_lookups::script_set(index);                                       \
    }                                                                                 \
    static const ScriptSet& script_extensions(std::uint32_t cp) noexcept {            \
      return inline_lookups::script_set(inline_lookups::security(cp).script_set);     \
    }                                                                                 \
    static bool identifier_allowed(std::uint32_t cp) noexcept {                       \
      return (inline_lookups::security(cp).flags & SecurityFlag::allowed) != 0;       \
    }                                                                                 \
    static bool is_nonspacing_mark(std::uint32_t cp) noexcept {                       \
      return (inline_lookups::security(cp).flags & SecurityFlag::nonspacing_mark) != 0; \
    }                                                                                 \
    /* The ASCII letter ('a' .. 'z') that cp is drawn from, for a Latin letter */     \
    /* with a hook, stroke, bar or curl, or a small capital, that NFD leaves */       \
    /* alone (ɾ, ʙ, ƈ); 0 for any other cp, and for ASCII. */                         \
    static char latin_letter_base(std::uint32_t cp) noexcept {                        \
      return inline_lookups::latin_letter_base(cp);                                   \
    }                                                                                 \
    static bool is_default_ignorable(std::uint32_t cp) noexcept {                     \
      return (inline_lookups::security(cp).flags & SecurityFlag::default_ignorable) != 0; \
    }                                                                                 \
    /* The zero of cp's decimal system (cp less its digit value), or 0 when cp */     \
    /* is no decimal digit: U+0000 never is one. */                                   \
    static std::uint32_t decimal_digit_zero(std::uint32_t cp) noexcept {              \
      const std::uint8_t digit = inline_lookups::security(cp).digit;                  \
      return digit == 0 ? 0 : cp - (digit - 1u);                                      \
    }                                                                                 \
    static const std::uint32_t* confusable_prototype(std::uint32_t cp,                \
                                                     std::uint32_t& length) noexcept { \
      return inline_lookups::confusable_prototype(cp, length);                        \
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
