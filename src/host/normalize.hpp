// Host normalisation: one host name, given as UTF-8, to its ASCII form.
//
// The host is mapped through the IDNA table of the chosen Unicode version
// (always nontransitional: deviation characters stay), brought to NFC, cut
// into labels at U+002E, and every label is checked (hyphens, STD3 ASCII,
// joiners, code point status, and the bidi rule when the host holds
// right-to-left text) before it is written back in ASCII, with Punycode and
// the "xn--" prefix where it holds non-ASCII code points.
//
// A rejected host, whatever the cause (malformed UTF-8 included), gives the
// one failed result: ok false and an empty value. Nothing but memory
// exhaustion escapes as an exception.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "unicode/tables.hpp"
#include "unicode/versions.hpp"

namespace ravelin {

struct NormalizeOptions {
  bool check_hyphens;
  bool use_std3_ascii_rules;
  bool verify_dns_length;
  UnicodeVersion version;
};

struct NormalizeResult {
  bool ok;
  std::string value;
};

// One label while a host is processed.
struct PreparedLabel {
  CodePoints code_points;  // decoded form for an "xn--" label
  bool was_ace = false;
  std::string ace_text;  // the "xn--" text as it stood after mapping and NFC
};

// Dispatches on options.version; an unknown version fails every host.
NormalizeResult host_normalize_one(const std::string& host, const NormalizeOptions& options);

// The whole pipeline for one version's tables (u16::Tables, ...).
template <class Tables>
NormalizeResult host_normalize_with_tables(const std::string& host,
                                           const NormalizeOptions& options);

#define RAVELIN_HOST_EXTERN(NS, ID, TEXT)                             \
  extern template NormalizeResult host_normalize_with_tables<NS::Tables>( \
      const std::string& host, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_EXTERN)
#undef RAVELIN_HOST_EXTERN

// Fills out from one piece of the normalised host (an "xn--" piece is decoded);
// false fails the host. The piece is taken by value so that a plain label
// moves into out without a copy.
bool prepare_label(CodePoints piece, PreparedLabel& out);

namespace host_detail {

enum class AsciiVerdict : unsigned char {
  unchanged,  // the host normalises to itself
  lowered,    // the host normalises to itself with A-Z lowered
  other,      // the full pipeline decides, failures included
};

// The one pass over the bytes behind ascii_fast_path, on the caller's bytes,
// so that a caller holding the text elsewhere (an R string) needs no copy to
// learn that the result is the input itself.
AsciiVerdict ascii_verdict(const char* text, std::size_t size,
                           const NormalizeOptions& options) noexcept;

// Writes text with A-Z lowered to out, which holds size bytes.
void lower_ascii(const char* text, std::size_t size, char* out) noexcept;

// Answers a host that is ASCII and already normal (letters, digits, '-' and
// '.', no "xn--" label, no empty label, none of the hyphen or length rules that
// the options turn on broken) in one pass, with the result as the only
// allocation. Upper-case letters are lowered, as mapping would. False means
// "not such a host": the full pipeline decides, failures included.
bool ascii_fast_path(const std::string& host, const NormalizeOptions& options,
                     NormalizeResult& result);

// The pipeline as the steps read, one container per step: the reference the
// faster forms are tested against.
template <class Tables>
NormalizeResult host_normalize_general(const std::string& host, const NormalizeOptions& options);

#define RAVELIN_HOST_GENERAL_EXTERN(NS, ID, TEXT)                  \
  extern template NormalizeResult host_normalize_general<NS::Tables>( \
      const std::string& host, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_GENERAL_EXTERN)
#undef RAVELIN_HOST_GENERAL_EXTERN

// The same pipeline on the caller's bytes with no allocation beyond the
// result for hosts of ordinary length: what host_normalize_with_tables runs
// when the byte verdict does not answer.
template <class Tables>
NormalizeResult host_normalize_direct(const char* text, std::size_t size,
                                      const NormalizeOptions& options);

#define RAVELIN_HOST_DIRECT_EXTERN(NS, ID, TEXT)                  \
  extern template NormalizeResult host_normalize_direct<NS::Tables>( \
      const char* text, std::size_t size, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_DIRECT_EXTERN)
#undef RAVELIN_HOST_DIRECT_EXTERN

}  // namespace host_detail

}  // namespace ravelin
