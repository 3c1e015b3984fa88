// Hosts that look alike (UTS #39): skeletons for comparing hosts, and a safe
// display form that shows a label in Unicode only when it cannot mislead.
//
// A skeleton is computed from a host's Unicode (ToUnicode) form: NFD, every
// Default_Ignorable_Code_Point removed, every code point replaced by its
// prototype from confusables.txt, NFD again. Two hosts whose skeletons are
// equal are confusable. A skeleton is for comparing, never for display.
//
// The safe display form is the Unicode form with each label that breaks a
// display rule written in its xn-- form instead. The rules are checked in
// the order of DisplayRule; ASCII labels always pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/normalize.hpp"
#include "unicode/versions.hpp"

namespace ravelin {

// Why a label is kept in its xn-- form; the names are what R reports.
enum class DisplayRule : std::uint8_t {
  none = 0,
  identifier_status,        // a non-ASCII code point whose Identifier_Status is not Allowed
  restriction_level,        // mixes scripts beyond Moderately Restrictive
  mixed_numbers,            // decimal digits of more than one system
  nonspacing_marks,         // the same nonspacing mark twice in a row, or more than four in a row
  whole_script_confusable,  // one non-Latin script whose skeleton is ASCII, under an ASCII last label
};

// "identifier_status", ...; "" for none.
const char* display_rule_name(DisplayRule rule) noexcept;

// The skeleton of text[0, size) under version, written to out (replacing
// what it held). Returns false, leaving out with no meaning, for a version
// outside the registry or text that is not valid UTF-8.
bool text_skeleton(const char* text, std::size_t size, UnicodeVersion version, std::string& out);

// The skeleton of one host's Unicode form, with the caller's buffers: ok
// false with the reason when the host is rejected (exactly as
// host_to_unicode_into rejects it). unicode_is_text is set when the skeleton
// is the text itself (skeleton then holds no meaning), text_is_ascii as
// host_to_unicode_into sets it. unicode is scratch for the Unicode form.
HostOutcome host_skeleton_into(const char* text, std::size_t size,
                               const NormalizeOptions& options, std::string& unicode,
                               std::string& skeleton);

// The safe display form of one Unicode form (valid, as host_to_unicode_into
// writes it) under version: display_is_text when every label is shown, and
// display then holds no meaning; otherwise display holds the form with the
// kept labels in xn-- form. Returns the rule that kept the first kept label,
// counted from the left, or none. A caller that holds the host's ASCII form
// (ascii[0, ascii_size), from the same processing) passes it, and kept labels
// are copied from it instead of encoded again.
DisplayRule safe_display(const char* unicode, std::size_t size, UnicodeVersion version,
                         std::string& display, bool& display_is_text,
                         const char* ascii = nullptr, std::size_t ascii_size = 0);

// host_to_unicode_into followed by safe_display: the outcome's
// unicode_is_text tells whether the display form is the text itself; rule
// is the rule that kept a label, or none.
HostOutcome host_to_display_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode,
                                 std::string& display, DisplayRule& rule);

}  // namespace ravelin
