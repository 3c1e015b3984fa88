// Splitting and judging whole domain names: the one place where a name is cut
// into labels at ASCII full stops and held to the DNS and IDNA label rules.
//
// Labels keep their bytes and case; nothing is mapped or normalised. Each
// label is checked completely before the next, and the first broken rule
// throws its RavelinError (whole-name checks come before any label). The
// 1024-byte label limit always holds; the hyphen, letter-digit-hyphen and ACE
// re-encoding rules need `strict`; the 253/63 byte limits need `strict` and
// `verify_dns_length`. An "xn--" label is decoded even when not strict, so a
// malformed one always fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "punycode/backend.hpp"

namespace ravelin {

enum class DomainTransform : int {
  none = 0,    // validate only
  encode = 1,  // labels with non-ASCII bytes get their ASCII-compatible form
  decode = 2,  // ASCII labels with the "xn--" prefix get their Unicode form
};

struct LabelInfo {
  std::string label;      // as it stood between the dots
  std::string converted;  // the transform's result; empty when none was made
  bool is_ascii = true;
  bool has_xn_prefix = false;   // may be true for a non-ASCII label
  bool needs_encoding = false;  // not is_ascii
  bool is_ace = false;          // is_ascii and has_xn_prefix
};

struct ParsedDomain {
  std::vector<LabelInfo> labels;
  bool trailing_dot = false;  // one final '.' was removed before splitting
};

ParsedDomain validate_and_parse_domain(const std::string& domain, const LabelBackend& backend,
                                       bool strict, bool verify_dns_length,
                                       DomainTransform transform);

// The same checks in the same order, handing each label's record to take as
// soon as it passes instead of keeping them all: a long name of many labels
// then holds one record at a time. Returns whether one final '.' was removed
// before splitting.
bool for_each_domain_label(const std::string& domain, const LabelBackend& backend, bool strict,
                           bool verify_dns_length, DomainTransform transform,
                           const std::function<void(LabelInfo&)>& take);

}  // namespace ravelin
