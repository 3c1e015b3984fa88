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
  // Also refuse what browsers refuse in a host: a forbidden domain code point
  // (is_forbidden_domain_code_point) in the mapped or decoded text. All are
  // ASCII other than letters, digits and '-', so under the STD3 rules they
  // are refused already, for that reason. Off, the results are UTS #46's.
  bool url_rules = false;
};

}  // namespace ravelin
