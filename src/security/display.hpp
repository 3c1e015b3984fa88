// The safe display form of a host (UTS #39 and the lookalike rules browsers
// add to it): the Unicode form with each label that could mislead a reader
// written in its xn-- form instead.
//
// Only labels with a non-ASCII code point are judged; ASCII labels always
// pass. The rules are checked in the order of DisplayRule, and a label is
// kept by the first one it breaks. Each rule is in src/security/rules/, in
// the file its name says; label_scan.hpp gathers what they read in one
// pass over a label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/normalize.hpp"
#include "unicode/versions.hpp"

namespace ravelin {

// Why a label is kept in its xn-- form, in the order the rules are checked;
// the names are what R reports.
enum class DisplayRule : std::uint8_t {
  none = 0,
  identifier_status,        // a non-ASCII code point whose Identifier_Status is not Allowed
  restriction_level,        // mixes scripts beyond the level asked for
  mixed_numbers,            // decimal digits of more than one system
  nonspacing_marks,         // the same nonspacing mark twice in a row, or more than four in a row
  whole_script_confusable,  // one script but Latin, whose skeleton is ASCII
  mark_script,              // a nonspacing mark of a script its base letter lacks
  dot_above,                // a dot above i, j, l or the dotless letters, or a mark on ı or ȷ
  country_letter,           // þ, ð or ə outside the country code whose language spells with it
  lookalike_punctuation,    // a code point that reads as punctuation of a host or URL
  cjk_pattern,              // kana marks or stroke-like ideographs out of their context
  digit_lookalike,          // a letter that reads as a digit, next to a digit
  ascii_lookalike,          // any script mix whose skeleton is ASCII letters, digits and '-'
};

// One past the last rule: the number of DisplayRule values, none included.
constexpr std::size_t display_rule_count = static_cast<std::size_t>(DisplayRule::ascii_lookalike) + 1;

// The restriction level a label must meet (UTS #39): Moderately
// Restrictive, or Highly Restrictive.
enum class DisplayLevel : std::uint8_t { moderate, high };

// "identifier_status", ...; "" for none.
const char* display_rule_name(DisplayRule rule) noexcept;

// The safe display form of one Unicode form (valid, as host_to_unicode_into
// writes it) under version: display_is_text when every label is shown, and
// display then holds no meaning; otherwise display holds the form with the
// kept labels in xn-- form. Returns the rule that kept the first kept label,
// counted from the left, or none. A caller that holds the host's ASCII form
// (ascii[0, ascii_size), from the same processing) passes it, and kept labels
// are copied from it instead of encoded again.
DisplayRule safe_display(const char* unicode, std::size_t size, UnicodeVersion version,
                         std::string& display, bool& display_is_text,
                         const char* ascii = nullptr, std::size_t ascii_size = 0,
                         DisplayLevel level = DisplayLevel::moderate);

// host_to_unicode_into followed by safe_display: the outcome's
// unicode_is_text tells whether the display form is the text itself; rule
// is the rule that kept a label, or none.
HostOutcome host_to_display_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode,
                                 std::string& display, DisplayRule& rule,
                                 DisplayLevel level = DisplayLevel::moderate);

}  // namespace ravelin
