// Every label record of a whole name, kept: what the routines never need
// (they take each label as it passes) but tests compare case by case.
#pragma once

#include <string>
#include <vector>

#include "domain/domain.hpp"

namespace ravelin_test {

// A LabelInfo that owns its label's bytes.
struct LabelRecord {
  std::string label;
  std::string converted;
  bool is_ascii = true;
  bool has_xn_prefix = false;
  bool needs_encoding = false;
  bool is_ace = false;
};

struct ParsedDomain {
  std::vector<LabelRecord> labels;
  bool trailing_dot = false;  // one final '.' was removed before splitting
};

// for_each_domain_label, with the records gathered.
ParsedDomain validate_and_parse_domain(const std::string& domain,
                                       const ravelin::LabelBackend& backend, bool strict,
                                       bool verify_dns_length, ravelin::DomainTransform transform);

}  // namespace ravelin_test
