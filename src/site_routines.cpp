// The routines of a host's site (public suffix and registrable domain) and
// of suffix lists read from files. Routines are registered in the order of
// their files' names: this file's come after those of routines.cpp, which
// must be first.
#include <Rcpp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "psl/site.hpp"
#include "psl/suffix_list.hpp"
#include "r_options.h"
#include "r_suffix_list.h"
#include "r_text.h"

using namespace ravelin;
using ravelin_r::list_tag;
using ravelin_r::section_choice;
using ravelin_r::suffix_list_of;

namespace {

UnknownSuffix unknown_choice(const std::string& unknown) {
  if (unknown == "implicit") return UnknownSuffix::implicit;
  if (unknown == "na") return UnknownSuffix::none;
  Rcpp::stop("Unknown treatment of unlisted suffixes: " + unknown);
}

const char* section_name(SuffixSection section) noexcept {
  return section == SuffixSection::icann ? "icann" : "private";
}

// What every site routine takes besides the hosts.
struct SiteOptions {
  const SuffixList& list;
  NormalizeOptions normalize;
  SectionChoice sections;
  UnknownSuffix unknown;
  bool unicode_form;
};

// The form asked for, and where its suffix and registrable domain begin.
struct SiteForm {
  const std::string& text;
  std::size_t suffix_begin;
  std::size_t registrable_begin;
};

// Calls on_na(i) for an NA host and row(i, element, input, outcome, form)
// for every other, with each host's forms written to buffers that keep their
// capacity from host to host.
template <class OnNa, class Row>
void for_each_site(const Rcpp::CharacterVector& hosts, const SiteOptions& options, OnNa on_na,
                   Row row) {
  ravelin_r::TrimAfterLongInput trim;
  std::string ascii;
  std::string unicode;
  ravelin_r::for_each_element(
      hosts, trim, on_na,
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input) {
        const SiteOutcome site =
            host_site_into(input.data(), input.size(), options.normalize, options.list,
                           options.sections, options.unknown, ascii,
                           options.unicode_form ? &unicode : nullptr);
        const SiteForm form =
            options.unicode_form
                ? SiteForm{unicode, site.unicode_suffix_begin, site.unicode_registrable_begin}
                : SiteForm{ascii, site.suffix_begin, site.registrable_begin};
        row(i, element, input, site, form);
      });
}

// form.text[begin, end) as an R string: the element itself when it is that
// text, as a host that is its own site usually is.
SEXP form_part(SEXP element, const ravelin_r::ElementText& input, const SiteForm& form,
               std::size_t begin, std::size_t end) {
  return ravelin_r::reuse_or_make_utf8(element, input, form.text.data() + begin, end - begin);
}

SiteOptions site_options(SEXP list, const std::string& section, const std::string& unknown,
                         bool unicode_form, const std::string& unicode_version,
                         bool check_hyphens, bool use_std3_ascii_rules, bool verify_dns_length,
                         bool url_rules) {
  return SiteOptions{suffix_list_of(list),
                     ravelin_r::host_options(unicode_version, check_hyphens, use_std3_ascii_rules,
                                             verify_dns_length, url_rules),
                     section_choice(section), unknown_choice(unknown), unicode_form};
}

// A parse error quotes the line at fault, which may hold any bytes: a
// control character or a byte that is not UTF-8 is written as \xNN, so that
// the message is text R can hold and print.
std::string printable(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  const auto escape = [&out](unsigned char byte) {
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02X", byte);
    out += code;
  };
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        escape(byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    std::uint32_t value;
    ErrorCode error;
    if (decode_utf8_sequence(text.data(), text.size(), pos, value, error)) {
      out.append(text.data() + start, pos - start);
    } else {
      escape(byte);
      ++pos;
    }
  }
  return out;
}

void keep_names(SEXP result, const Rcpp::CharacterVector& hosts) {
  SEXP names = Rf_getAttrib(hosts, R_NamesSymbol);
  if (names != R_NilValue) Rf_setAttrib(result, R_NamesSymbol, names);
}

}  // namespace

// The public suffix of each host (registrable false) or its registrable
// domain (registrable true), in the ASCII or the Unicode form: NA where the
// host is NA, rejected or has none; names kept.
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector host_site_part_cpp(Rcpp::CharacterVector hosts, SEXP list, bool registrable,
                                         std::string section, std::string unknown,
                                         bool unicode_form, std::string unicode_version,
                                         bool check_hyphens, bool use_std3_ascii_rules,
                                         bool verify_dns_length, bool url_rules) {
  const SiteOptions options =
      site_options(list, section, unknown, unicode_form, unicode_version, check_hyphens,
                   use_std3_ascii_rules, verify_dns_length, url_rules);
  Rcpp::CharacterVector result(hosts.size());
  for_each_site(
      hosts, options, [&](R_xlen_t i) { SET_STRING_ELT(result, i, NA_STRING); },
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input, const SiteOutcome& site,
          const SiteForm& form) {
        SEXP value = NA_STRING;
        if (site.host.ok && site.has_suffix) {
          const std::size_t begin = registrable ? form.registrable_begin : form.suffix_begin;
          if (begin != std::string::npos) {
            value = form_part(element, input, form, begin, form.text.size());
          }
        }
        SET_STRING_ELT(result, i, value);
      });
  keep_names(result, hosts);
  return result;
}

// host_parts()'s columns, of equal length and without names: an NA or
// rejected host has NA in all seven; a host with no suffix (an address, an
// empty label, no rule under unknown = "na") has its host alone; a host that
// is itself a suffix has NA subdomain, domain and site; an implicit rule has
// NA section and rule. A host that is its own site has subdomain "".
// [[Rcpp::export(rng = false)]]
Rcpp::List host_parts_cpp(Rcpp::CharacterVector hosts, SEXP list, std::string section,
                          std::string unknown, bool unicode_form, std::string unicode_version,
                          bool check_hyphens, bool use_std3_ascii_rules, bool verify_dns_length,
                          bool url_rules) {
  const SiteOptions options =
      site_options(list, section, unknown, unicode_form, unicode_version, check_hyphens,
                   use_std3_ascii_rules, verify_dns_length, url_rules);
  const R_xlen_t n = hosts.size();
  Rcpp::CharacterVector host(n, NA_STRING);
  Rcpp::CharacterVector subdomain(n, NA_STRING);
  Rcpp::CharacterVector domain(n, NA_STRING);
  Rcpp::CharacterVector suffix(n, NA_STRING);
  Rcpp::CharacterVector site_column(n, NA_STRING);
  Rcpp::CharacterVector section_column(n, NA_STRING);
  Rcpp::CharacterVector rule(n, NA_STRING);
  const Rcpp::CharacterVector section_names = Rcpp::CharacterVector::create(
      section_name(SuffixSection::icann), section_name(SuffixSection::private_domains));
  for_each_site(
      hosts, options, [](R_xlen_t) {},
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input, const SiteOutcome& site,
          const SiteForm& form) {
        if (!site.host.ok) return;
        const std::size_t end = form.text.size();
        host[i] = form_part(element, input, form, 0, end);
        if (!site.has_suffix) return;
        suffix[i] = form_part(element, input, form, form.suffix_begin, end);
        if (site.rule != nullptr) {
          section_column[i] = section_names[static_cast<R_xlen_t>(site.rule->section)];
          rule[i] = ravelin_r::make_utf8(site.rule->text.data(), site.rule->text.size());
        }
        const std::size_t registrable_begin = form.registrable_begin;
        if (registrable_begin == std::string::npos) return;
        site_column[i] = form_part(element, input, form, registrable_begin, end);
        // The labels between the site's first label and the suffix, and
        // before the site, each without the dot that ends it.
        domain[i] = form_part(element, input, form, registrable_begin, form.suffix_begin - 1);
        subdomain[i] = registrable_begin == 0
                           ? R_BlankString
                           : form_part(element, input, form, 0, registrable_begin - 1);
      });
  return Rcpp::List::create(Rcpp::Named("host") = host, Rcpp::Named("subdomain") = subdomain,
                            Rcpp::Named("domain") = domain, Rcpp::Named("suffix") = suffix,
                            Rcpp::Named("site") = site_column,
                            Rcpp::Named("section") = section_column, Rcpp::Named("rule") = rule);
}

// Reads a list from the bytes of a file: list(list = the list, a pointer
// tagged and finalised here), or list(line, message) naming the malformed
// line, for the R function to raise as a condition.
// [[Rcpp::export(rng = false)]]
Rcpp::List suffix_list_parse_cpp(Rcpp::RawVector text, std::string source) {
  std::size_t error_line = 0;
  std::string error;
  std::unique_ptr<SuffixList> parsed = SuffixList::parse(
      std::string_view(reinterpret_cast<const char*>(RAW(text)), static_cast<std::size_t>(text.size())),
      source, error_line, error);
  if (!parsed) {
    return Rcpp::List::create(Rcpp::Named("line") = static_cast<double>(error_line),
                              Rcpp::Named("message") = Rcpp::String(printable(error), CE_UTF8));
  }
  Rcpp::XPtr<SuffixList> pointer(parsed.release(), true, list_tag());
  return Rcpp::List::create(Rcpp::Named("list") = pointer);
}

// Where a list came from (commit and date empty for a file) and its rule
// counts, a row per section and a column per kind.
// [[Rcpp::export(rng = false)]]
Rcpp::List suffix_list_info_cpp(SEXP list) {
  const SuffixListInfo& info = suffix_list_of(list).info();
  Rcpp::IntegerMatrix counts(2, 3);
  for (int section = 0; section < 2; ++section) {
    for (int kind = 0; kind < 3; ++kind) {
      counts(section, kind) = static_cast<int>(info.counts[section][kind]);
    }
  }
  return Rcpp::List::create(Rcpp::Named("source") = Rcpp::String(info.source, CE_UTF8),
                            Rcpp::Named("commit") = ravelin_r::native_vector(info.commit.c_str()),
                            Rcpp::Named("date") = ravelin_r::native_vector(info.date.c_str()),
                            Rcpp::Named("counts") = counts);
}
