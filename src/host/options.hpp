// The options of host normalisation: the three UTS #46 flags, the Unicode
// version whose tables answer, and the URL Standard's host rules. Every step
// of the pipeline reads them; the label checks need nothing else of
// host/normalize.hpp.
#pragma once

#include "unicode/versions.hpp"

namespace ravelin {

struct NormalizeOptions {
  bool check_hyphens;
  bool use_std3_ascii_rules;
  bool verify_dns_length;
  UnicodeVersion version;
  // Parse the host as browsers parse a special URL's host: an IPv6 literal
  // in brackets, percent escapes decoded, domain to ASCII with empty labels
  // allowed (unless verify_dns_length) and a forbidden domain code point
  // (is_forbidden_domain_code_point) refused in the mapped or decoded text,
  // then a host that ends in a number read as IPv4 (host/host_parser.hpp).
  // Forbidden code points are all ASCII other than letters, digits and '-',
  // so under the STD3 rules they are refused already, for that reason. Off,
  // the results are UTS #46's.
  bool url_rules = false;

  // The URL Standard leaves out of domain to ASCII the checks that
  // VerifyDnsLength adds, the one against empty labels among them.
  constexpr bool allows_empty_labels() const noexcept { return url_rules && !verify_dns_length; }
};

}  // namespace ravelin
