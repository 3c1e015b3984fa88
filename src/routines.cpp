// The routines R calls through .Call: thin adapters that convert, loop
// and call the core. Each routine's missing-value, error and result-shape
// policy is part of its contract with the R functions in R/.
#include <Rcpp.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ascii_host.hpp"
#include "core/errors.hpp"
#include "domain/domain.hpp"
#include "domain/service.hpp"
#include "domain/url_input.hpp"
#include "host/normalize.hpp"
#include "punycode/backend.hpp"
#include "r_options.h"
#include "r_text.h"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;
using ravelin_r::host_options;
using ravelin_r::make_utf8;

namespace {

// A name of letters, digits, hyphens and dots only, with no empty label and
// no "xn--" label, is what encoding and decoding give back unchanged and
// what validation accepts, as long as it keeps the hyphen rule (strict) and
// the 63- and 253-byte limits. The byte verdict, asked for exactly those
// rules, recognises such names in one pass; upper case is no concern, since
// domain processing never changes case. A name it does not answer goes the
// whole way.
bool plain_ascii_name(const ravelin_r::ElementText& text, bool strict) noexcept {
  AsciiHostRules rules{};
  rules.check_hyphens = strict;
  rules.verify_dns_length = true;
  return ascii_host_verdict(text.data(), text.size(), rules) != AsciiHostVerdict::other;
}

// The stable code of a failure: the library's own, or "unknown_error" for
// anything else (a backend's failure, memory).
const char* failure_code_name(const std::exception& e) noexcept {
  const RavelinError* const library_error = dynamic_cast<const RavelinError*>(&e);
  return library_error != nullptr ? error_code_name(library_error->code()) : "unknown_error";
}

// The test that refuses a name as shaped like a URL: looks_like_url_input
// on the text as given, or ascii_form_looks_like_url, which refuses in both
// directions what would take on the URL shape once encoded.
using UrlTest = bool (*)(std::string_view) noexcept;

// Converts every name, refusing those that looks_like_url finds shaped like
// a URL. A failing element is NA with strict off; with strict on,
// on_failure(i, code name, message) is called and must throw, which ends the
// call. Failures of the domain rules are reported, not thrown: dirty lists
// fail most of their names, and a throw costs many times the conversion.
template <class OnFailure>
Rcpp::CharacterVector convert_domains(const Rcpp::CharacterVector& domains, bool strict,
                                      DomainTransform transform, UrlTest looks_like_url,
                                      OnFailure on_failure) {
  const PunycodeService service(strict, false);
  Rcpp::CharacterVector result(domains.size());
  ravelin_r::TrimAfterLongInput trim;
  // One buffer for every result: the service writes each name into it and R
  // copies it into its own string.
  std::string converted;
  ravelin_r::for_each_element(
      domains, trim, [&](R_xlen_t i) { SET_STRING_ELT(result, i, NA_STRING); },
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input) {
        // ASCII strings carry no encoding mark: the element is the result.
        if (input.as_stored() && plain_ascii_name(input, strict)) {
          SET_STRING_ELT(result, i, element);
          return;
        }
        const std::string_view text(input.data(), input.size());
        ErrorCode error = ErrorCode::looks_like_url;
        try {
          if (!looks_like_url(text) &&
              service.try_transform_domain(text, transform, converted, error)) {
            SET_STRING_ELT(result, i, ravelin_r::reuse_or_make_utf8(element, input, converted));
            return;
          }
        } catch (const std::exception& e) {
          // A backend's own failure, memory, or a result R cannot hold.
          SET_STRING_ELT(result, i, NA_STRING);
          if (strict) on_failure(i, failure_code_name(e), e.what());
          return;
        }
        SET_STRING_ELT(result, i, NA_STRING);
        if (strict) on_failure(i, error_code_name(error), error_code_message(error));
      });
  return result;
}

// The registered routines' strict failure: an R error whose message is the
// action and the library's message.
Rcpp::CharacterVector convert_or_stop(const Rcpp::CharacterVector& domains, bool strict,
                                      DomainTransform transform, const char* action) {
  return convert_domains(domains, strict, transform, looks_like_url_input,
                         [action](R_xlen_t, const char*, const char* message) {
                           Rcpp::stop("%s: %s", action, message);
                         });
}

// The first failing element of a strict conversion for the R functions.
struct FirstFailure {
  R_xlen_t index;
  const char* code;
  std::string message;
};

// For the R functions: in strict mode the first failing element ends the
// call, and the result is then empty, with the attribute "failure" telling
// which element failed (1-based index), the error code's name and the
// library's message, from which the R function raises a condition that
// callers can read.
Rcpp::CharacterVector convert_or_report(const Rcpp::CharacterVector& domains, bool strict,
                                        DomainTransform transform) {
  try {
    return convert_domains(domains, strict, transform, ascii_form_looks_like_url,
                           [](R_xlen_t i, const char* code, const char* message) {
                             throw FirstFailure{i, code, message};
                           });
  } catch (const FirstFailure& failure) {
    Rcpp::CharacterVector failed(0);
    failed.attr("failure") = Rcpp::List::create(
        Rcpp::Named("index") = static_cast<double>(failure.index) + 1,
        Rcpp::Named("code") = ravelin_r::native_vector(failure.code),
        Rcpp::Named("message") = ravelin_r::native_vector(failure.message.c_str()));
    return failed;
  }
}

// The outcome text of one comparison: the converted name, or "__ERROR__: "
// and the failure's message.
std::string comparison_outcome(const PunycodeService& service, bool known_mode,
                               DomainTransform transform, std::string_view domain) {
  if (!known_mode) return "__ERROR__: Unknown backend comparison mode";
  std::string converted;
  ErrorCode error{};
  try {
    if (service.try_transform_domain(domain, transform, converted, error)) return converted;
  } catch (const std::exception& e) {
    return std::string("__ERROR__: ") + e.what();
  }
  return std::string("__ERROR__: ") + error_code_message(error);
}

// The R functions check the level; any other text is an error here too.
DisplayLevel display_level(const std::string& level) {
  if (level == "moderate") return DisplayLevel::moderate;
  if (level == "high") return DisplayLevel::high;
  Rcpp::stop("Unknown display level: " + level);
}

// The R string of a form that is the host's own text: the element itself
// when R holds it as that UTF-8 (ASCII, or marked UTF-8), as most hosts
// are, so that no new string is made and R's string cache is not searched.
// Text the core reports as ASCII needs no scan.
SEXP form_of_text(SEXP element, const ravelin_r::ElementText& input, bool known_ascii) {
  if (input.as_stored() && (known_ascii || Rf_getCharCE(element) == CE_UTF8)) return element;
  return ravelin_r::reuse_or_make_utf8(element, input, input.data(), input.size());
}

// One form of each host through into (host_normalize_into or
// host_to_unicode_into, both writing to one buffer that keeps its capacity
// from host to host): NA where the host is NA or rejected, names kept.
template <class Into>
Rcpp::CharacterVector transform_hosts(const Rcpp::CharacterVector& hosts,
                                      const NormalizeOptions& options, bool ascii_form,
                                      Into into) {
  Rcpp::CharacterVector result(hosts.size());
  ravelin_r::TrimAfterLongInput trim;
  std::string form;
  ravelin_r::for_each_element(
      hosts, trim, [&](R_xlen_t i) { SET_STRING_ELT(result, i, NA_STRING); },
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input) {
        const HostOutcome outcome = into(input.data(), input.size(), options, form);
        SEXP value = NA_STRING;
        if (outcome.ok) {
          const bool is_text = ascii_form ? outcome.ascii_is_text : outcome.unicode_is_text;
          value = is_text ? form_of_text(element, input, outcome.text_is_ascii)
                          : ravelin_r::reuse_or_make_utf8(element, input, form);
        }
        SET_STRING_ELT(result, i, value);
      });
  SEXP names = Rf_getAttrib(hosts, R_NamesSymbol);
  if (names != R_NilValue) Rf_setAttrib(result, R_NamesSymbol, names);
  return result;
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector puny_encode_cpp(Rcpp::CharacterVector domains, bool strict) {
  return convert_or_stop(domains, strict, DomainTransform::encode, "Error encoding domain");
}

// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector puny_decode_cpp(Rcpp::CharacterVector domains, bool strict) {
  return convert_or_stop(domains, strict, DomainTransform::decode, "Error decoding domain");
}

// [[Rcpp::export(rng = false)]]
Rcpp::List validate_domain_cpp(Rcpp::CharacterVector domains, bool strict) {
  const R_xlen_t n = domains.size();
  Rcpp::LogicalVector valid(n, false);
  Rcpp::List errors(n);
  Rcpp::List error_codes(n);
  const LabelBackend backend = select_label_backend(BackendPreference::automatic);
  // Every valid element gets the same empty vectors, and every element
  // failing for one reason that reason's vectors, made at its first use: R
  // copies a shared value before any change, and a million names need no
  // million vectors.
  const Rcpp::CharacterVector none(0);
  Rcpp::List reason_messages(error_code_count);
  Rcpp::List reason_names(error_code_count);
  ravelin_r::TrimAfterLongInput trim;
  ravelin_r::for_each_element(
      domains, trim,
      [&](R_xlen_t i) {
        SET_VECTOR_ELT(errors, i, ravelin_r::native_vector("Domain is NA"));
        SET_VECTOR_ELT(error_codes, i, ravelin_r::native_vector("domain_na"));
      },
      [&](R_xlen_t i, SEXP, const ravelin_r::ElementText& input) {
        // A failing name is reported, not thrown: a throw costs many times the
        // check, and dirty lists fail most of their names.
        ErrorCode error{};
        bool ok = plain_ascii_name(input, strict);
        if (!ok) {
          try {
            bool trailing_dot = false;
            ok = try_for_each_domain_label(std::string_view(input.data(), input.size()),
                                           backend, strict, true, DomainTransform::none,
                                           [](const LabelInfo&) {}, trailing_dot, error);
          } catch (const std::exception& e) {
            // A backend's own failure, or memory: its message as it comes.
            SET_VECTOR_ELT(errors, i, ravelin_r::native_vector(e.what()));
            SET_VECTOR_ELT(error_codes, i, ravelin_r::native_vector(failure_code_name(e)));
            return;
          }
        }
        if (ok) {
          valid[i] = true;
          SET_VECTOR_ELT(errors, i, none);
          SET_VECTOR_ELT(error_codes, i, none);
          return;
        }
        const auto reason = static_cast<R_xlen_t>(error);
        if (VECTOR_ELT(reason_names, reason) == R_NilValue) {
          SET_VECTOR_ELT(reason_messages, reason,
                         ravelin_r::native_vector(error_code_message(error)));
          SET_VECTOR_ELT(reason_names, reason, ravelin_r::native_vector(error_code_name(error)));
        }
        SET_VECTOR_ELT(errors, i, VECTOR_ELT(reason_messages, reason));
        SET_VECTOR_ELT(error_codes, i, VECTOR_ELT(reason_names, reason));
      });
  return Rcpp::List::create(Rcpp::Named("domains") = domains, Rcpp::Named("valid") = valid,
                            Rcpp::Named("errors") = errors,
                            Rcpp::Named("error_codes") = error_codes);
}

// [[Rcpp::export(rng = false)]]
Rcpp::List backend_info_cpp() {
  const LabelBackend backend = select_label_backend(BackendPreference::automatic);
  return Rcpp::List::create(Rcpp::Named("automatic") = ravelin_r::native_vector(backend.name),
                            Rcpp::Named("has_libidn2") =
                                Rcpp::LogicalVector(1, libidn2_backend_available()));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List compare_backends_cpp(Rcpp::CharacterVector domains, std::string mode, bool strict) {
  const R_xlen_t n = domains.size();
  Rcpp::CharacterVector fallback(n);
  Rcpp::CharacterVector libidn2(n);
  const bool available = libidn2_backend_available();
  const PunycodeService fallback_service(strict, select_label_backend(BackendPreference::fallback),
                                         false);
  const PunycodeService libidn2_service(strict, select_label_backend(BackendPreference::libidn2),
                                        false);
  // The mode is matched exactly; any other text is reported per element.
  const bool known_mode = mode == "encode_domain" || mode == "decode_domain";
  const DomainTransform transform =
      mode == "decode_domain" ? DomainTransform::decode : DomainTransform::encode;
  ravelin_r::TrimAfterLongInput trim;
  ravelin_r::for_each_element(
      domains, trim,
      [&](R_xlen_t i) {
        SET_STRING_ELT(fallback, i, NA_STRING);
        SET_STRING_ELT(libidn2, i, NA_STRING);
      },
      [&](R_xlen_t i, SEXP, const ravelin_r::ElementText& input) {
        const std::string_view text(input.data(), input.size());
        SET_STRING_ELT(fallback, i,
                       make_utf8(comparison_outcome(fallback_service, known_mode, transform, text)));
        SET_STRING_ELT(libidn2, i,
                       available ? make_utf8(comparison_outcome(libidn2_service, known_mode,
                                                                transform, text))
                                 : NA_STRING);
      });
  return Rcpp::List::create(Rcpp::Named("available") = Rcpp::LogicalVector(1, available),
                            Rcpp::Named("fallback") = fallback,
                            Rcpp::Named("libidn2") = libidn2);
}

// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector host_normalize_cpp(Rcpp::CharacterVector hosts, std::string unicode_version,
                                         bool check_hyphens, bool use_std3_ascii_rules,
                                         bool verify_dns_length) {
  return transform_hosts(hosts,
                         host_options(unicode_version, check_hyphens, use_std3_ascii_rules,
                                      verify_dns_length),
                         true, host_normalize_into);
}

// [[Rcpp::export(rng = false)]]
std::string normalization_unicode_version_cpp() {
  return unicode_version_string(default_unicode_version);
}

// [[Rcpp::export(rng = false)]]
Rcpp::List unicode_versions_cpp() {
  const std::size_t n = unicode_version_count();
  Rcpp::CharacterVector version(n);
  Rcpp::CharacterVector reported(n);
  for (std::size_t i = 0; i < n; ++i) {
    const UnicodeVersion v = unicode_version_at(i);
    SET_STRING_ELT(version, i, ravelin_r::make_native(unicode_version_string(v)));
    SET_STRING_ELT(reported, i, ravelin_r::make_native(table_reported_version(v)));
  }
  return Rcpp::List::create(
      Rcpp::Named("version") = version, Rcpp::Named("reported") = reported,
      Rcpp::Named("default") =
          ravelin_r::native_vector(unicode_version_string(default_unicode_version)));
}

// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector host_to_unicode_cpp(Rcpp::CharacterVector hosts, std::string unicode_version,
                                          bool check_hyphens, bool use_std3_ascii_rules,
                                          bool verify_dns_length, bool url_rules, bool safe,
                                          std::string level) {
  const NormalizeOptions options = host_options(unicode_version, check_hyphens,
                                                use_std3_ascii_rules, verify_dns_length, url_rules);
  const DisplayLevel display = display_level(level);
  if (!safe) return transform_hosts(hosts, options, false, host_to_unicode_into);
  std::string unicode;
  return transform_hosts(hosts, options, false,
                         [&unicode, display](const char* text, std::size_t size,
                                             const NormalizeOptions& o, std::string& shown) {
                           DisplayRule rule = DisplayRule::none;
                           return host_to_display_into(text, size, o, unicode, shown, rule,
                                                       display);
                         });
}

// Past this size host_check_cpp makes a host's two forms one after the
// other: for a shorter host the second pass would cost more than the memory
// it saves.
constexpr std::size_t one_form_at_a_time_bytes = std::size_t{8} << 20;

// Columns of equal length, without names: an NA host has NA in all eight; a
// valid host has error_code and error_label NA, and display_rule NA when
// every label is shown; a rejected one has NA forms, type and display, and
// error_label NA when its reason is not tied to a label.
// [[Rcpp::export(rng = false)]]
Rcpp::List host_check_cpp(Rcpp::CharacterVector hosts, std::string unicode_version,
                          bool check_hyphens, bool use_std3_ascii_rules, bool verify_dns_length,
                          bool url_rules, std::string level) {
  const NormalizeOptions options = host_options(unicode_version, check_hyphens,
                                                use_std3_ascii_rules, verify_dns_length, url_rules);
  const DisplayLevel chosen_level = display_level(level);
  const R_xlen_t n = hosts.size();
  Rcpp::CharacterVector ascii(n);
  Rcpp::CharacterVector unicode(n);
  Rcpp::LogicalVector valid(n);
  Rcpp::CharacterVector type(n, NA_STRING);
  Rcpp::CharacterVector error_code(n, NA_STRING);
  Rcpp::IntegerVector error_label(n, NA_INTEGER);
  Rcpp::CharacterVector display(n);
  Rcpp::CharacterVector display_rule(n, NA_STRING);
  // One string per rule, made at its first use.
  Rcpp::CharacterVector rule_names(static_cast<R_xlen_t>(display_rule_count), NA_STRING);
  const Rcpp::CharacterVector type_names = Rcpp::CharacterVector::create("domain", "ipv4", "ipv6");
  ravelin_r::TrimAfterLongInput trim;
  std::string ascii_form;
  std::string unicode_form;
  std::string display_form;
  ravelin_r::for_each_element(
      hosts, trim,
      [&](R_xlen_t i) {
        ascii[i] = NA_STRING;
        unicode[i] = NA_STRING;
        display[i] = NA_STRING;
        valid[i] = NA_LOGICAL;
      },
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input) {
        // A long host whose Unicode form mapping multiplies (six times the
        // text for U+3316) would be held in both forms and their R copies at
        // once: its forms are made one at a time, the Unicode one first and
        // freed once R holds it, so that a call holds at most twice its
        // largest form. Rejections and their reasons are alike in both passes.
        const bool form_by_form = input.size() > one_form_at_a_time_bytes;
        const HostOutcome outcome =
            form_by_form
                ? host_to_unicode_into(input.data(), input.size(), options, unicode_form)
                : host_check_into(input.data(), input.size(), options, ascii_form, unicode_form);
        valid[i] = outcome.ok;
        if (outcome.ok) {
          type[i] = type_names[static_cast<R_xlen_t>(outcome.type)];
          // Each string is protected as an element of its column before the
          // next is made.
          if (form_by_form) {
            unicode[i] = outcome.unicode_is_text
                             ? form_of_text(element, input, outcome.text_is_ascii)
                             : ravelin_r::reuse_or_make_utf8(element, input, unicode_form);
            std::string().swap(unicode_form);
            const HostOutcome ascii_outcome =
                host_normalize_into(input.data(), input.size(), options, ascii_form);
            ascii[i] = ascii_outcome.ascii_is_text
                           ? form_of_text(element, input, ascii_outcome.text_is_ascii)
                           : ravelin_r::reuse_or_make_utf8(element, input, ascii_form);
            std::string().swap(ascii_form);
          } else {
            ascii[i] = outcome.ascii_is_text
                           ? form_of_text(element, input, outcome.text_is_ascii)
                           : ravelin_r::reuse_or_make_utf8(element, input, ascii_form);
            if (outcome.unicode_is_text) {
              unicode[i] = form_of_text(element, input, outcome.text_is_ascii);
            } else if (!outcome.ascii_is_text && unicode_form == ascii_form) {
              unicode[i] = ascii[i];
            } else {
              unicode[i] = ravelin_r::reuse_or_make_utf8(element, input, unicode_form);
            }
          }
          // An ASCII host that is its own Unicode form has only ASCII labels,
          // which are always shown.
          if (outcome.unicode_is_text && outcome.text_is_ascii) {
            display[i] = unicode[i];
            return;
          }
          // Both forms as R now holds them, in UTF-8.
          const SEXP shown = unicode[i];
          const SEXP ascii_text = ascii[i];
          bool display_is_text = false;
          const DisplayRule rule = safe_display(
              CHAR(shown), static_cast<std::size_t>(LENGTH(shown)), options.version, display_form,
              display_is_text, CHAR(ascii_text), static_cast<std::size_t>(LENGTH(ascii_text)),
              chosen_level);
          display[i] = display_is_text ? shown : make_utf8(display_form);
          if (rule != DisplayRule::none) {
            const auto k = static_cast<R_xlen_t>(rule);
            if (rule_names[k] == NA_STRING) rule_names[k] = ravelin_r::make_native(display_rule_name(rule));
            display_rule[i] = rule_names[k];
          }
          return;
        }
        ascii[i] = NA_STRING;
        unicode[i] = NA_STRING;
        display[i] = NA_STRING;
        error_code[i] = ravelin_r::make_native(host_error_name(outcome.error));
        if (outcome.error_label != 0) error_label[i] = static_cast<int>(outcome.error_label);
      });
  return Rcpp::List::create(Rcpp::Named("ascii") = ascii, Rcpp::Named("unicode") = unicode,
                            Rcpp::Named("valid") = valid, Rcpp::Named("type") = type,
                            Rcpp::Named("error_code") = error_code,
                            Rcpp::Named("error_label") = error_label,
                            Rcpp::Named("display") = display,
                            Rcpp::Named("display_rule") = display_rule);
}

// host_normalize_cpp with the URL rules as well: what host_normalize() calls
// by default, the routine above keeping plain UTS #46 results.
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector host_normalize_url_cpp(Rcpp::CharacterVector hosts,
                                             std::string unicode_version, bool check_hyphens,
                                             bool use_std3_ascii_rules, bool verify_dns_length) {
  return transform_hosts(hosts,
                         host_options(unicode_version, check_hyphens, use_std3_ascii_rules,
                                      verify_dns_length, true),
                         true, host_normalize_into);
}

// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector host_skeleton_cpp(Rcpp::CharacterVector hosts, std::string unicode_version,
                                        bool check_hyphens, bool use_std3_ascii_rules,
                                        bool verify_dns_length, bool url_rules) {
  std::string unicode;
  return transform_hosts(hosts,
                         host_options(unicode_version, check_hyphens, use_std3_ascii_rules,
                                      verify_dns_length, url_rules),
                         false,
                         [&unicode](const char* text, std::size_t size,
                                    const NormalizeOptions& o, std::string& skeleton) {
                           return host_skeleton_into(text, size, o, unicode, skeleton);
                         });
}

// puny_encode_cpp and puny_decode_cpp as the R functions call them: a
// strict failure comes back as data for a classed condition instead of an R
// error, and a name whose ASCII form looks like a URL is refused in both
// directions, so that each reads what the other writes.
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector puny_encode_or_failure_cpp(Rcpp::CharacterVector domains, bool strict) {
  return convert_or_report(domains, strict, DomainTransform::encode);
}

// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector puny_decode_or_failure_cpp(Rcpp::CharacterVector domains, bool strict) {
  return convert_or_report(domains, strict, DomainTransform::decode);
}
