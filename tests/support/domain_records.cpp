/*
 * Runs the library's label walk over one name and stores a record per callback, in callback order,
 * beside the walk's trailing-dot result.
 */
#include "support/domain_records.hpp"

namespace ravelin_test {

ParsedDomain validate_and_parse_domain(const std::string& domain,
                                       const ravelin::LabelBackend& backend, bool strict,
                                       bool verify_dns_length, ravelin::DomainTransform transform) {
  ParsedDomain parsed;
  parsed.trailing_dot = ravelin::for_each_domain_label(
      domain, backend, strict, verify_dns_length, transform,
      [&parsed](const ravelin::LabelInfo& info) {
        // The label's bytes are copied here, so the record stays usable after the callback
        // returns.
        parsed.labels.push_back(LabelRecord{std::string(info.label), info.converted, info.is_ascii,
                                            info.has_xn_prefix, info.needs_encoding,
                                            info.is_ace});
      });
  return parsed;
}

}  // namespace ravelin_test
