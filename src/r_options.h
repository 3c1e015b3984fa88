// The host functions' options as the routines receive them from R.
#pragma once

#include <Rcpp.h>

#include <string>

#include "host/options.hpp"
#include "unicode/versions.hpp"

namespace ravelin_r {

// The R functions check the version; any other text is an error here too.
inline ravelin::NormalizeOptions host_options(const std::string& unicode_version,
                                              bool check_hyphens, bool use_std3_ascii_rules,
                                              bool verify_dns_length, bool url_rules = false) {
  ravelin::NormalizeOptions options{check_hyphens, use_std3_ascii_rules, verify_dns_length,
                                    ravelin::default_unicode_version, url_rules};
  if (!ravelin::unicode_version_from_string(unicode_version.c_str(), options.version)) {
    Rcpp::stop("Unsupported Unicode version: " + unicode_version);
  }
  return options;
}

}  // namespace ravelin_r
