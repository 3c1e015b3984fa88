// The one-pass verdict on a host name given as bytes: whether it is ASCII and
// already in the form that host normalisation, encoding and validation give
// back (letters, digits, '-' and '.', no empty label, no "xn--" label in any
// case, within the rules asked for), so that callers holding millions of
// ordinary names answer them without the Unicode pipeline.
//
// The verdict reads only the caller's bytes and allocates nothing, so that a
// caller holding the text elsewhere (an R string) needs no copy to learn that
// the result is the input itself.
#pragma once

#include <cstddef>

namespace ravelin {

// The rules a plain name must also keep: the hyphen rules (no '-' first or
// last in a label, none third and fourth) and the DNS length limits.
struct AsciiHostRules {
  bool check_hyphens;
  bool verify_dns_length;
};

enum class AsciiHostVerdict : unsigned char {
  unchanged,  // the name is its own normal form
  lowered,    // the name is its own normal form once A-Z are lowered
  other,      // not such a name: the full pipeline decides, failures included
};

// A single trailing '.' (the root) is allowed after a non-empty label.
AsciiHostVerdict ascii_host_verdict(const char* text, std::size_t size,
                                    AsciiHostRules rules) noexcept;

// The same verdict a byte at a time: what the vector scan hands its rare
// names to, what other platforms and long names use, and what the vector
// scan is tested against.
AsciiHostVerdict ascii_host_verdict_scalar(const char* text, std::size_t size,
                                           AsciiHostRules rules) noexcept;

// Writes text[0, size) with A-Z lowered to out, which holds size bytes; out
// may be text itself.
void lower_ascii(const char* text, std::size_t size, char* out) noexcept;

}  // namespace ravelin
