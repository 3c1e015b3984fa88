// Suffix lists and section choices as the routines receive them from R.
#pragma once

#include <Rcpp.h>

#include <string>

#include "psl/suffix_list.hpp"

namespace ravelin_r {

// The tag of every list pointer the package makes: a pointer of another
// package given the class by hand is refused, not read as a list.
inline SEXP list_tag() { return Rf_install("ravelin_suffix_list"); }

// NULL is the built-in list. A pointer whose address is gone was read in
// another session and saved with the workspace: the list itself was not.
inline const ravelin::SuffixList& suffix_list_of(SEXP list) {
  if (Rf_isNull(list)) return ravelin::SuffixList::builtin();
  if (TYPEOF(list) != EXTPTRSXP || R_ExternalPtrTag(list) != list_tag()) {
    Rcpp::stop("`list` must be NULL or a list read by suffix_list().");
  }
  const auto* const suffixes = static_cast<const ravelin::SuffixList*>(R_ExternalPtrAddr(list));
  if (suffixes == nullptr) {
    Rcpp::stop("`list` was read by suffix_list() in an earlier session and is not kept across "
               "sessions: read the file again.");
  }
  return *suffixes;
}

// The R functions check the choices; any other text is an error here too.
inline ravelin::SectionChoice section_choice(const std::string& section) {
  if (section == "all") return ravelin::SectionChoice::all;
  if (section == "icann") return ravelin::SectionChoice::icann;
  if (section == "private") return ravelin::SectionChoice::private_domains;
  Rcpp::stop("Unknown section: " + section);
}

}  // namespace ravelin_r
