// The routine of host_lookalike(). Routines are registered in the order of
// their files' names: this file's come after those of routines.cpp, which
// must be first.
#include <Rcpp.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "psl/suffix_list.hpp"
#include "r_options.h"
#include "r_suffix_list.h"
#include "r_text.h"
#include "security/lookalike.hpp"

using namespace ravelin;

namespace {

std::vector<std::string> utf8_strings(const Rcpp::CharacterVector& strings) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(strings.size()));
  const ravelin_r::NativeEncoding native = ravelin_r::native_encoding();
  for (R_xlen_t i = 0; i < strings.size(); ++i) {
    const ravelin_r::ElementText text(STRING_ELT(strings, i), native);
    out.emplace_back(text.data(), text.size());
  }
  return out;
}

}  // namespace

// The match of each host against the targets (neither holds NA: the R
// function checks). kinds: a bit (1 << kind) per kind looked for, in the
// order of LookalikeKind. Returns list(rejected = the 1-based indices of the
// targets without a registrable domain) alone when there are any, else
// list(target = 1-based index or NA, kind = name or NA, distance = the edit
// distance of a typo, NA otherwise), unnamed.
// [[Rcpp::export(rng = false)]]
Rcpp::List host_lookalike_cpp(Rcpp::CharacterVector hosts, Rcpp::CharacterVector targets,
                              Rcpp::CharacterVector words, int kinds, SEXP list,
                              std::string section, std::string unicode_version,
                              bool check_hyphens, bool use_std3_ascii_rules,
                              bool verify_dns_length, bool url_rules) {
  LookalikeOptions options;
  options.host = ravelin_r::host_options(unicode_version, check_hyphens, use_std3_ascii_rules,
                                         verify_dns_length, url_rules);
  options.sections = ravelin_r::section_choice(section);
  if (kinds < 0 || kinds >= (1 << lookalike_kind_count)) Rcpp::stop("Unknown kinds of lookalike");
  options.kinds = static_cast<std::uint8_t>(kinds);
  const LookalikeIndex index(utf8_strings(targets), utf8_strings(words),
                             ravelin_r::suffix_list_of(list), options);

  const std::vector<std::size_t>& rejected = index.rejected_targets();
  if (!rejected.empty()) {
    Rcpp::NumericVector positions(rejected.size());
    for (std::size_t i = 0; i < rejected.size(); ++i) {
      positions[static_cast<R_xlen_t>(i)] = static_cast<double>(rejected[i]) + 1;
    }
    return Rcpp::List::create(Rcpp::Named("rejected") = positions);
  }

  const R_xlen_t n = hosts.size();
  Rcpp::IntegerVector target(n, NA_INTEGER);
  Rcpp::CharacterVector kind(n, NA_STRING);
  Rcpp::IntegerVector distance(n, NA_INTEGER);
  Rcpp::CharacterVector kind_names(lookalike_kind_count);
  for (std::size_t k = 0; k < lookalike_kind_count; ++k) {
    kind_names[static_cast<R_xlen_t>(k)] =
        ravelin_r::make_native(lookalike_kind_name(static_cast<LookalikeKind>(k)));
  }
  ravelin_r::TrimAfterLongInput trim;
  ravelin_r::for_each_element(
      hosts, trim, [](R_xlen_t) {},
      [&](R_xlen_t i, SEXP, const ravelin_r::ElementText& input) {
        const LookalikeMatch match = index.match(input.data(), input.size());
        if (!match.found) return;
        target[i] = static_cast<int>(match.target) + 1;
        kind[i] = kind_names[static_cast<R_xlen_t>(match.kind)];
        if (match.kind == LookalikeKind::typo) distance[i] = static_cast<int>(match.distance);
      });
  return Rcpp::List::create(Rcpp::Named("target") = target, Rcpp::Named("kind") = kind,
                            Rcpp::Named("distance") = distance);
}
