#include "security/display.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/cancel.hpp"
#include "core/errors.hpp"
#include "core/limits.hpp"
#include "punycode/encode.hpp"
#include "security/label_scan.hpp"
#include "security/neighbours.hpp"
#include "security/rules/ascii_lookalike.hpp"
#include "security/rules/cjk_pattern.hpp"
#include "security/rules/country_letter.hpp"
#include "security/rules/digit_lookalike.hpp"
#include "security/rules/lookalike_punctuation.hpp"
#include "security/rules/nonspacing_marks.hpp"
#include "security/scratch.hpp"
#include "security/scripts.hpp"
#include "security/top_level.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

using namespace security_detail;

const char* display_rule_name(DisplayRule rule) noexcept {
  switch (rule) {
    case DisplayRule::none:
      return "";
    case DisplayRule::identifier_status:
      return "identifier_status";
    case DisplayRule::restriction_level:
      return "restriction_level";
    case DisplayRule::mixed_numbers:
      return "mixed_numbers";
    case DisplayRule::nonspacing_marks:
      return "nonspacing_marks";
    case DisplayRule::whole_script_confusable:
      return "whole_script_confusable";
    case DisplayRule::mark_script:
      return "mark_script";
    case DisplayRule::dot_above:
      return "dot_above";
    case DisplayRule::country_letter:
      return "country_letter";
    case DisplayRule::lookalike_punctuation:
      return "lookalike_punctuation";
    case DisplayRule::cjk_pattern:
      return "cjk_pattern";
    case DisplayRule::digit_lookalike:
      return "digit_lookalike";
    case DisplayRule::ascii_lookalike:
      return "ascii_lookalike";
  }
  return "";
}

namespace {

// The rules that read a label's neighbours, on its code points: each only
// when the label scan found a code point that it judges.
template <class Tables>
DisplayRule judge_neighbours(const char* label, std::size_t size, const LabelScan& scan,
                             const TopLevel& top, LazyScratch& lazy) {
  SecurityScratch& scratch = lazy.get();
  std::size_t count = 0;
  // Not what host_to_unicode_into writes: shown as it stands.
  if (!decode_into(label, size, scratch.points, count)) return DisplayRule::none;
  const LabelPoints points{scratch.points.data.get(), count};
  if (scan.punctuation_seen && lookalike_punctuation_breaks<Tables>(points, top)) {
    return DisplayRule::lookalike_punctuation;
  }
  if (scan.cjk_seen && cjk_pattern_breaks<Tables>(points)) return DisplayRule::cjk_pattern;
  if (scan.digit_lookalike_seen && digit_lookalike_breaks<Tables>(points)) {
    return DisplayRule::digit_lookalike;
  }
  return DisplayRule::none;
}

// The rule a non-ASCII label breaks first, or none.
template <class Tables>
DisplayRule judge_label(const char* label, std::size_t size, const TopLevel& top,
                        DisplayLevel level, LazyScratch& lazy) {
  const LabelScan scan = scan_label<Tables>(label, size);
  // Not what host_to_unicode_into writes: shown as it stands.
  if (scan.malformed) return DisplayRule::none;
  if (!scan.all_allowed) return DisplayRule::identifier_status;
  if (!within_restriction_level(scan.scripts, level)) return DisplayRule::restriction_level;
  if (scan.mixed_numbers) return DisplayRule::mixed_numbers;
  if (scan.marks_need_order ? scan.marks_broken_in_any_order ||
                                  nfd_marks_broken_ordered<Tables>(label, size, lazy.get())
                            : scan.marks_broken) {
    return DisplayRule::nonspacing_marks;
  }
  const bool reads_as_ascii = scan.ascii_word_skeleton && !typed_under<Tables>(scan.scripts, top);
  if (reads_as_ascii && scan.scripts.one_script_but_latin()) {
    return DisplayRule::whole_script_confusable;
  }
  if (scan.mark_off_script) return DisplayRule::mark_script;
  if (scan.dot_above) return DisplayRule::dot_above;
  const std::uint8_t letters_allowed =
      scan.country_letters == 0 ? 0 : country_letters_allowed(scan.country_letters, top);
  if (scan.country_letters != letters_allowed) return DisplayRule::country_letter;
  if (scan.needs_neighbours()) {
    const DisplayRule rule = judge_neighbours<Tables>(label, size, scan, top, lazy);
    if (rule != DisplayRule::none) return rule;
  }
  if (reads_as_ascii && letters_allowed == 0 && !holds_ligature<Tables>(label, size)) {
    return DisplayRule::ascii_lookalike;
  }
  return DisplayRule::none;
}

// Appends the xn-- form of a kept label: what the ASCII form of the host
// holds for it.
void append_ace_label(const char* label, std::size_t size, std::string& out,
                      SecurityScratch& scratch) {
  std::size_t count = 0;
  ErrorCode error{};
  // Both fail only for text host_to_unicode_into never writes (malformed
  // UTF-8, a label of 2^32 code points): it is then shown as it stands.
  if (!decode_into(label, size, scratch.points, count) ||
      !try_punycode_encode_points(scratch.points.data.get(), count, out, error)) {
    out.append(label, size);
  }
}

// The labels of a host's ASCII form, read in step with its Unicode form:
// both come from one processing, so they have the same labels in the same
// order.
class AsciiLabels {
 public:
  AsciiLabels(const char* ascii, std::size_t size) noexcept : ascii_(ascii), size_(size) {}

  bool present() const noexcept { return ascii_ != nullptr; }

  // Appends label number index (counted from 0); indexes must not decrease.
  void append(std::size_t index, std::string& out) {
    while (index_ < index && start_ < size_) {
      while (start_ < size_ && ascii_[start_] != '.') ++start_;
      if (start_ < size_) ++start_;
      ++index_;
    }
    std::size_t stop = start_;
    while (stop < size_ && ascii_[stop] != '.') ++stop;
    out.append(ascii_ + start_, stop - start_);
  }

 private:
  const char* ascii_;
  std::size_t size_;
  std::size_t start_ = 0;
  std::size_t index_ = 0;
};

template <class Tables>
DisplayRule safe_display_with(const char* host, std::size_t size, std::string& display,
                              bool& display_is_text, AsciiLabels ascii, DisplayLevel level,
                              LazyScratch& lazy) {
  display_is_text = true;
  std::size_t first = 0;
  while (first < size && static_cast<unsigned char>(host[first]) < 0x80) ++first;
  if (first == size) return DisplayRule::none;
  // The labels before the first non-ASCII byte are ASCII: they pass.
  std::size_t start = first;
  while (start != 0 && host[start - 1] != '.') --start;

  const TopLevel top(host, size);
  std::size_t copied = 0;
  std::size_t label_index = 0;
  for (std::size_t i = 0; i < start; ++i) label_index += host[i] == '.';
  DisplayRule first_rule = DisplayRule::none;
  CancelCountdown countdown;
  for (;; ++label_index) {
    std::size_t stop = start;
    unsigned char seen = 0;
    const std::size_t near = std::min(size, start + 64);
    while (stop < near && host[stop] != '.') seen |= static_cast<unsigned char>(host[stop++]);
    if (stop == near && stop != size) {
      // A long label: its end found first, then its bytes gathered in a loop
      // that the compiler vectorises.
      const void* const dot = std::memchr(host + stop, '.', size - stop);
      const std::size_t end =
          dot == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(dot) - host);
      for (; stop < end; ++stop) seen |= static_cast<unsigned char>(host[stop]);
    }
    if (seen >= 0x80) {
      const DisplayRule rule =
          judge_label<Tables>(host + start, stop - start, top, level, lazy);
      if (rule != DisplayRule::none) {
        if (first_rule == DisplayRule::none) first_rule = rule;
        if (display_is_text) {
          display_is_text = false;
          display.clear();
        }
        display.append(host + copied, start - copied);
        if (ascii.present()) {
          ascii.append(label_index, display);
        } else {
          append_ace_label(host + start, stop - start, display, lazy.get());
        }
        copied = stop;
      }
    }
    if (stop == size) break;
    countdown.tick(stop + 1 - start);
    start = stop + 1;
  }
  if (!display_is_text) display.append(host + copied, size - copied);
  return first_rule;
}

}  // namespace

DisplayRule safe_display(const char* unicode, std::size_t size, UnicodeVersion version,
                         std::string& display, bool& display_is_text, const char* ascii,
                         std::size_t ascii_size, DisplayLevel level) {
  display_is_text = true;
  LazyScratch lazy;
  return with_unicode_tables(version, DisplayRule::none, [&](auto tables) {
    return safe_display_with<decltype(tables)>(unicode, size, display, display_is_text,
                                               AsciiLabels(ascii, ascii_size), level, lazy);
  });
}

namespace {

// Below this, a label kept is encoded again in less time than finding
// whether the ASCII form could be written beside the Unicode form.
constexpr std::size_t ascii_form_beside_bytes = 4096;

// Whether text is all ASCII and holds a label that starts "xn--", in any
// case: then its ASCII form is its labels as they stand or lowered.
bool ascii_with_ace_label(const char* text, std::size_t size) noexcept {
  unsigned char seen = 0;
  for (std::size_t i = 0; i < size; ++i) seen |= static_cast<unsigned char>(text[i]);
  if (seen >= 0x80) return false;
  // Found by its "--", the rarer part.
  for (const char* dash = static_cast<const char*>(std::memchr(text, '-', size));
       dash != nullptr && dash + 1 < text + size;
       dash = static_cast<const char*>(std::memchr(dash + 1, '-', text + size - dash - 1))) {
    const std::size_t at = static_cast<std::size_t>(dash - text);
    if (at >= 2 && dash[1] == '-' && (text[at - 2] | 0x20) == 'x' && (text[at - 1] | 0x20) == 'n' &&
        (at == 2 || text[at - 3] == '.')) {
      return true;
    }
  }
  return false;
}

}  // namespace

HostOutcome host_to_display_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode,
                                 std::string& display, DisplayRule& rule,
                                 DisplayLevel level) {
  rule = DisplayRule::none;
  // The ASCII form of an ASCII host is its labels as they stand (or
  // lowered), so for a long one with an "xn--" label it costs little beside
  // the Unicode form, and a label the display keeps is then copied from it
  // rather than encoded again. Other hosts, most of them, take the Unicode
  // form alone, and a label kept is encoded again.
  LazyScratch lazy;
  const bool with_ascii = size > ascii_form_beside_bytes && ascii_with_ace_label(text, size);
  std::string* const ascii = with_ascii ? &lazy.get().ascii : nullptr;
  HostOutcome outcome = with_ascii ? host_check_into(text, size, options, *ascii, unicode)
                                   : host_to_unicode_into(text, size, options, unicode);
  if (!outcome.ok) return outcome;
  // An ASCII text that is its own Unicode form has only ASCII labels.
  if (outcome.unicode_is_text && outcome.text_is_ascii) return outcome;
  const UnicodeForm form = unicode_form(outcome, text, size, unicode);
  const UnicodeForm ascii_form =
      !with_ascii ? UnicodeForm{nullptr, 0}
                  : outcome.ascii_is_text ? UnicodeForm{text, size}
                                          : UnicodeForm{ascii->data(), ascii->size()};
  bool display_is_text = true;
  rule = with_unicode_tables(options.version, DisplayRule::none, [&](auto tables) {
    return safe_display_with<decltype(tables)>(form.data, form.size, display, display_is_text,
                                               AsciiLabels(ascii_form.data, ascii_form.size),
                                               level, lazy);
  });
  if (!display_is_text) {
    outcome.unicode_is_text = false;
  } else if (!outcome.unicode_is_text) {
    display.swap(unicode);
  }
  // As in host_skeleton_into, unicode is only scratch.
  if (unicode.capacity() > long_scratch_string_bytes) std::string().swap(unicode);
  return outcome;
}

}  // namespace ravelin