// The plain scan of the lookalike kinds: every target tried in turn by the
// definitions, with no index, for tests and benchmarks to hold the index to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "security/lookalike.hpp"

namespace ravelin_test {

// A host's site and the forms of its registrable label that the kinds read.
struct ScanSite {
  std::string site, label, suffix, unicode_label, skeleton, fold;
  std::vector<std::string> labels;  // all labels, ASCII
  std::size_t subdomain_labels = 0;
};

// None for a rejected host and one without a registrable domain.
std::optional<ScanSite> scan_site(const std::string& host,
                                  const ravelin::LookalikeOptions& options);
std::vector<std::optional<ScanSite>> scan_sites(const std::vector<std::string>& targets,
                                                const ravelin::LookalikeOptions& options);

// The match of host against every target of sites in turn (sites made by
// scan_sites from the targets, in the order given).
ravelin::LookalikeMatch scan_match(const std::string& host,
                                   const std::vector<std::optional<ScanSite>>& sites,
                                   const std::vector<std::string>& words,
                                   const ravelin::LookalikeOptions& options);

}  // namespace ravelin_test
