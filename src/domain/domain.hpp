// Splitting and judging whole domain names: the one place where a name is cut
// into labels at ASCII full stops and held to the DNS and IDNA label rules.
//
// Labels keep their bytes and case; nothing is mapped or normalised. Each
// label is checked completely before the next, and the first broken rule
// throws its RavelinError (whole-name checks come before any label); the
// try_ forms report that rule's code instead, for callers that judge long
// lists of dirty names, where a throw per name costs many times the check. The
// max_label_bytes limit always holds; the hyphen, letter-digit-hyphen and ACE
// re-encoding rules need `strict`; the DNS name and label limits need
// `strict` and `verify_dns_length`. An "xn--" label is decoded even when not
// strict, so a malformed one always fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/cancel.hpp"
#include "core/errors.hpp"
#include "core/limits.hpp"
#include "punycode/backend.hpp"

namespace ravelin {

enum class DomainTransform : int {
  none = 0,    // validate only
  encode = 1,  // labels with non-ASCII bytes get their ASCII-compatible form
  decode = 2,  // ASCII labels with the "xn--" prefix get their Unicode form
};

struct LabelInfo {
  std::string_view label;  // as it stood between the dots, in the caller's name
  std::string converted;   // the transform's result; empty when none was made
  bool is_ascii = true;
  bool has_xn_prefix = false;   // may be true for a non-ASCII label
  bool needs_encoding = false;  // not is_ascii
  bool is_ace = false;          // is_ascii and has_xn_prefix
};

// Judges one label of one to max_label_bytes bytes, making the transform's
// result when the label has one; check_lengths is strict && verify_dns_length.
// Named apart from host normalisation's label checks, which map and
// normalise: this one judges the bytes as they stand.
LabelInfo check_domain_label(std::string_view label, const LabelBackend& backend, bool strict,
                             bool check_lengths, DomainTransform transform);

// The same judgement filling info: answers false, with the code
// check_domain_label would throw in error, where it would throw. Only the
// built-in codec is asked without throwing, and only on labels of at most
// max_label_bytes (all that whole names hold); otherwise the codec's
// exceptions pass through as they come, and so does std::bad_alloc.
bool try_check_domain_label(std::string_view label, const LabelBackend& backend, bool strict,
                            bool check_lengths, DomainTransform transform, LabelInfo& info,
                            ErrorCode& error);

namespace domain_detail {

// The whole-name checks; returns the length of the name without one final
// '.'.
std::size_t checked_name_length(std::string_view domain, bool check_lengths);

// The same answering false, with the code in error, where that throws.
bool try_checked_name_length(std::string_view domain, bool check_lengths, std::size_t& end,
                             ErrorCode& error) noexcept;

}  // namespace domain_detail

// Judges the name and hands each label's record to take(const LabelInfo&) as
// soon as the label passes; nothing is kept between labels, and the records'
// views point into domain. Returns whether one final '.' was removed before
// splitting.
template <class Take>
bool for_each_domain_label(std::string_view domain, const LabelBackend& backend, bool strict,
                           bool verify_dns_length, DomainTransform transform, Take&& take) {
  const bool check_lengths = strict && verify_dns_length;
  const std::size_t end = domain_detail::checked_name_length(domain, check_lengths);
  CancelCountdown countdown;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos || dot > end) dot = end;
    const std::size_t length = dot - start;
    if (length == 0) throw_error(ErrorCode::domain_empty_label);
    if (length > max_label_bytes) throw_error(ErrorCode::label_length_limit);
    take(check_domain_label(domain.substr(start, length), backend, strict, check_lengths,
                            transform));
    if (dot == end) break;
    countdown.tick(length + 1);
    start = dot + 1;
  }
  return end != domain.size();
}

// for_each_domain_label reporting the first broken rule instead of throwing
// it (see try_check_domain_label): answers false with its code in error,
// having handed take the labels before it; on success stores in
// trailing_dot what for_each_domain_label returns.
template <class Take>
bool try_for_each_domain_label(std::string_view domain, const LabelBackend& backend, bool strict,
                               bool verify_dns_length, DomainTransform transform, Take&& take,
                               bool& trailing_dot, ErrorCode& error) {
  const bool check_lengths = strict && verify_dns_length;
  std::size_t end = 0;
  if (!domain_detail::try_checked_name_length(domain, check_lengths, end, error)) return false;
  LabelInfo info;
  CancelCountdown countdown;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos || dot > end) dot = end;
    const std::size_t length = dot - start;
    if (length == 0) {
      error = ErrorCode::domain_empty_label;
      return false;
    }
    if (length > max_label_bytes) {
      error = ErrorCode::label_length_limit;
      return false;
    }
    if (!try_check_domain_label(domain.substr(start, length), backend, strict, check_lengths,
                                transform, info, error)) {
      return false;
    }
    take(static_cast<const LabelInfo&>(info));
    if (dot == end) break;
    countdown.tick(length + 1);
    start = dot + 1;
  }
  trailing_dot = end != domain.size();
  return true;
}

}  // namespace ravelin
