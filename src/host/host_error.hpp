// Why host normalisation rejected a host: the first rule it breaks, with the
// label where it broke. The names are stable (R users see them through
// host_check()): never rename or renumber one. The IP address reasons carry
// the names of the URL Standard's failures of its IPv4 and IPv6 parsers.
#pragma once

#include <cstdint>

namespace ravelin {

// X(name, conditions): conditions are the UTS #46 status codes of the
// conformance file (IdnaTestV2.txt) that the reason corresponds to.
#define RAVELIN_HOST_ERRORS(X)                                                     \
  X(none, "")                                                                      \
  X(invalid_utf8, "")                /* the input is not UTF-8 */                  \
  X(empty_label, "X4_2 A4_2")        /* the empty host, a..b, a trailing U+3002 */ \
  X(disallowed, "V7 P1")             /* a code point not allowed, mapped or decoded */ \
  X(std3_disallowed, "U1")           /* not allowed under the STD3 ASCII rules */  \
  X(invalid_punycode, "P4 X4_3")     /* an xn-- label that is not valid Punycode */ \
  X(not_nfc, "V1")                   /* a decoded label not in NFC */              \
  X(hyphen_3_4, "V2")                /* hyphens third and fourth */                \
  X(hyphen_start_end, "V3")          /* a hyphen first or last */                  \
  X(xn_prefix, "V4")                 /* a Unicode label beginning with xn-- */     \
  X(leading_combining_mark, "V6")    /* a label beginning with a mark */           \
  X(joiner_context, "C1 C2")         /* ZWNJ or ZWJ out of context */              \
  X(bidi_rule, "B1 B2 B3 B4 B5 B6")  /* the bidi rule */                           \
  X(label_too_long, "A4_2")          /* a label over 63 bytes in ASCII */          \
  X(name_too_long, "A4_1")           /* a name over 253 bytes in ASCII */          \
  X(forbidden_code_point, "")        /* URL rules: a code point browsers refuse */ \
  X(ipv4_too_many_parts, "")         /* ends in a number, more than four parts */  \
  X(ipv4_non_numeric_part, "")       /* ends in a number, a part not a number */   \
  X(ipv4_out_of_range_part, "")      /* a part too large for its place */          \
  X(ipv6_unclosed, "")               /* '[' without the closing ']' */             \
  X(ipv6_invalid_compression, "")    /* a lone ':' at the start */                 \
  X(ipv6_too_many_pieces, "")        /* more than eight pieces */                  \
  X(ipv6_multiple_compression, "")   /* '::' twice */                              \
  X(ipv6_invalid_code_point, "")     /* not a hex digit, ':' or '.' where one is due */ \
  X(ipv6_too_few_pieces, "")         /* fewer than eight pieces, no '::' */        \
  X(ipv4_in_ipv6_too_many_pieces, "") /* an IPv4 tail after six pieces */          \
  X(ipv4_in_ipv6_invalid_code_point, "") /* a bad character in the IPv4 tail */     \
  X(ipv4_in_ipv6_out_of_range_part, "") /* an IPv4 tail part over 255 */           \
  X(ipv4_in_ipv6_too_few_parts, "")  /* an IPv4 tail of fewer than four parts */

#define RAVELIN_HOST_ERROR_ENUMERATOR(NAME, CONDITIONS) NAME,
enum class HostError : std::uint8_t { RAVELIN_HOST_ERRORS(RAVELIN_HOST_ERROR_ENUMERATOR) };
#undef RAVELIN_HOST_ERROR_ENUMERATOR

// The snake_case name; "none" for HostError::none, "" outside the list.
const char* host_error_name(HostError error) noexcept;
// The conformance file's status codes, space-separated; "" for none.
const char* host_error_conditions(HostError error) noexcept;

}  // namespace ravelin
