// A host's site: its public suffix and its registrable domain (the suffix
// and one label more), found by normalising the host as host_normalize()
// does and matching its ASCII form against a suffix list.
#pragma once

#include <cstddef>
#include <string>

#include "host/normalize.hpp"
#include "psl/suffix_list.hpp"

namespace ravelin {

// How a host that matches no rule is treated.
enum class UnknownSuffix : std::uint8_t { implicit, none };

// One host's outcome. A rejected host has ok false and its reason (as
// host_check() gives it). An accepted host that is an IP address, has an
// empty label (other than a trailing root dot), or whose suffix cannot be
// told (no rule matches and unknown is none) has ok true and has_suffix
// false. Otherwise the suffix and the registrable domain are byte ranges of
// the forms written: suffix_begin is where the suffix starts in the ASCII
// form (and unicode_suffix_begin in the Unicode form), registrable_begin
// where the registrable domain starts, or npos when the host is itself a
// public suffix. Both ranges run to the end of the form, a trailing dot
// included when the host had one.
struct SiteOutcome {
  HostOutcome host;
  bool has_suffix = false;
  const SuffixRule* rule = nullptr;  // null for the implicit rule
  std::size_t suffix_labels = 0;
  std::size_t suffix_begin = 0;
  std::size_t registrable_begin = std::string::npos;
  std::size_t unicode_suffix_begin = 0;
  std::size_t unicode_registrable_begin = std::string::npos;
};

// The forms are written to ascii always and to unicode when it is not null;
// unlike the host calls, a form is always written (never left as the text),
// so that the ranges index it.
SiteOutcome host_site_into(const char* text, std::size_t size, const NormalizeOptions& options,
                           const SuffixList& list, SectionChoice sections, UnknownSuffix unknown,
                           std::string& ascii, std::string* unicode);

}  // namespace ravelin
