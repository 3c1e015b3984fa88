// Host normalisation: one host name, given as UTF-8, to its ASCII form, its
// Unicode (readable) form, or both.
//
// The steps, one header each: a host that is ASCII and already normal is
// answered by the byte verdict (core/ascii_host.hpp); any other is mapped
// through the IDNA table of the chosen Unicode version (host/mapping.hpp,
// always nontransitional: deviation characters stay), brought to NFC
// (unicode/nfc.hpp), cut into labels at U+002E with "xn--" labels decoded
// (host/labels.hpp), every label checked (host/label_checks.hpp: hyphens,
// STD3 ASCII, joiners, code point status; host/bidi.hpp: the bidi rule when
// the host holds right-to-left text) and written back in ASCII, in Unicode
// or both (host/output.hpp). The Unicode form passes the same checks,
// those that read the ASCII form included, so both forms reject alike.
//
// A rejected host, whatever the cause (malformed UTF-8 included), gives a
// failed result with no value and its reason (host/host_error.hpp): the
// first rule it breaks in the order the steps run (see host_pipeline in
// normalize.cpp), and the label where it broke, counted from 1 as the mapped
// host is split at '.'. The empty host and "." are one empty label, label 1;
// a name too long is tied to no label, 0. Nothing but memory exhaustion
// escapes as an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ascii_host.hpp"
#include "host/host_error.hpp"
#include "host/options.hpp"
#include "unicode/tables.hpp"
#include "unicode/versions.hpp"

namespace ravelin {

// What an accepted host is: under url_rules an IPv4 or IPv6 address is told
// from a domain; without, every host is a domain.
enum class HostType : std::uint8_t { domain, ipv4, ipv6 };

// A rejected host has ok false, an empty value, and its reason: the first
// rule it breaks, and the 1-based index of the label where it broke (0 when
// the failure is not tied to a label).
struct NormalizeResult {
  bool ok;
  std::string value;
  HostError error = HostError::none;
  std::size_t error_label = 0;
  HostType type = HostType::domain;
};

// Both forms of one host from one pass: what host_check() reports.
struct HostForms {
  bool ok;
  std::string ascii;
  std::string unicode;
  HostError error = HostError::none;
  std::size_t error_label = 0;
  HostType type = HostType::domain;
};

// One host's outcome when the caller lends the buffers (the *_into calls): a
// rejection with its reason, or, for each form asked for, whether the form is
// the text itself (its buffer is then left as it was: a caller that holds
// the text needs no copy) or was written to its buffer. A rejected host
// leaves the buffers with no meaning. ok is false with no reason for a
// version outside the registry.
struct HostOutcome {
  bool ok = false;
  HostError error = HostError::none;
  std::size_t error_label = 0;
  bool ascii_is_text = false;
  bool unicode_is_text = false;
  // Set with ascii_is_text or unicode_is_text when the text is all ASCII,
  // which saves a caller that must know it a scan.
  bool text_is_ascii = false;
  HostType type = HostType::domain;
};

// The rules under which the byte verdict's "unchanged" and "lowered" answers
// are what normalisation under options gives. STD3 ASCII rules need no
// mention: a plain name holds only letters, digits, '-' and '.'.
constexpr AsciiHostRules ascii_host_rules(const NormalizeOptions& options) noexcept {
  return AsciiHostRules{options.check_hyphens, options.verify_dns_length};
}

// Normalises text[0, size) under options.version; an unknown version fails
// every host, with no reason. The bytes are read where they lie (an R
// string), never copied.
NormalizeResult host_normalize_one(const char* text, std::size_t size,
                                   const NormalizeOptions& options);

inline NormalizeResult host_normalize_one(const std::string& host,
                                          const NormalizeOptions& options) {
  return host_normalize_one(host.data(), host.size(), options);
}

// The readable (ToUnicode) form: the same processing and checks as
// host_normalize_one, with each label written in its Unicode form (UTF-8).
// A host is rejected exactly when host_normalize_one rejects it, for the
// same reason.
NormalizeResult host_to_unicode_one(const char* text, std::size_t size,
                                    const NormalizeOptions& options);

// The ASCII and the Unicode form together, or the reason, in one pass.
HostForms host_check_one(const char* text, std::size_t size, const NormalizeOptions& options);

// The same three with the caller's buffers, which keep their capacity from
// host to host: a loop over many hosts allocates nothing for those whose
// form is their own text, and little for the rest.
HostOutcome host_normalize_into(const char* text, std::size_t size,
                                const NormalizeOptions& options, std::string& ascii);
HostOutcome host_to_unicode_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode);
HostOutcome host_check_into(const char* text, std::size_t size, const NormalizeOptions& options,
                            std::string& ascii, std::string& unicode);

namespace host_detail {

// How the pipeline holds a host's code points. automatic is what every call
// above does: as 32-bit code points, or in the compact form
// (host/compact.hpp) when mapping makes the host longer than its text.
// compact takes that form for every host, copying its short labels out;
// ranked reads every label but an "xn--" one through its ranks, however
// short. Tests hold the three to the same results.
enum class Holding : unsigned char { automatic, compact, ranked };

// The forms asked for (a null buffer is not written) under holding, as
// host_check_into, host_normalize_into and host_to_unicode_into give them.
HostOutcome forms_into(const char* text, std::size_t size, const NormalizeOptions& options,
                       std::string* ascii, std::string* unicode, Holding holding);

}  // namespace host_detail

// The steps after the byte verdict (under url_rules, the host parser's steps
// around them), on text[0, size), for any host: with no
// allocation beyond the result for hosts of ordinary length, and for a long
// host a working set of a few bytes per code point, since labels are checked
// and written as they are split.
template <class Tables>
NormalizeResult host_normalize_pipeline(const char* text, std::size_t size,
                                        const NormalizeOptions& options);

// host_normalize_pipeline writing both forms, as host_check_one does.
template <class Tables>
HostForms host_forms_pipeline(const char* text, std::size_t size,
                              const NormalizeOptions& options);

#define RAVELIN_HOST_EXTERN(NS, ID, TEXT)                                   \
  extern template NormalizeResult host_normalize_pipeline<NS::Tables>(    \
      const char* text, std::size_t size, const NormalizeOptions& options); \
  extern template HostForms host_forms_pipeline<NS::Tables>(              \
      const char* text, std::size_t size, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_EXTERN)
#undef RAVELIN_HOST_EXTERN

}  // namespace ravelin
