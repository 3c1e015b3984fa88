#include "host/normalize.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/limits.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "host/bidi.hpp"
#include "host/label_checks.hpp"
#include "host/labels.hpp"
#include "host/mapping.hpp"
#include "host/output.hpp"
#include "host/small_buffer.hpp"
#include "unicode/nfc.hpp"

namespace ravelin {

namespace {

// What a long host spills into, kept per thread between calls: the mapped
// code points, and the composed text with its ordering scratch for hosts not
// already in NFC.
struct HostScratch {
  ScratchBlock<std::uint32_t> mapped;
  ScratchBlock<std::uint32_t> composed;
  ScratchBlock<std::uint32_t> order;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_normalize;

  std::size_t bytes_held() const noexcept {
    return mapped.bytes_held() + composed.bytes_held() + order.bytes_held();
  }
};

// Which forms one pass through the pipeline writes.
enum class HostOutput : unsigned char { ascii, unicode, both };

// The 1-based index of the label that holds points[at], counting labels as
// the mapped text is split. Only a rejection asks, so accepted hosts never
// count.
std::size_t label_number(const std::uint32_t* points, std::size_t at) noexcept {
  std::size_t number = 1;
  for (std::size_t i = 0; i < at; ++i) number += points[i] == '.';
  return number;
}

// The steps in the order that decides a rejected host's reason: mapping (in
// text order), then label by label the split, the label checks, the bidi
// rule once a right-to-left label has been seen, the ASCII form and its
// length; then the bidi rule on the labels before the first right-to-left
// one, and last the length of the name.
template <class Tables, HostOutput output>
HostError host_pipeline(const char* text, std::size_t size, const NormalizeOptions& options,
                        std::string* ascii, std::string* unicode, HostOutcome& outcome) {
  std::size_t& error_label = outcome.error_label;
  constexpr bool write_ascii = output != HostOutput::unicode;
  constexpr bool write_unicode = output != HostOutput::ascii;
  // Only a literal '.' at the very end marks the root (U+3002 and its kin
  // there leave an empty last label). A '.' byte is always a whole code
  // point, so the test reads bytes; a second '.' before it leaves an empty
  // label that the split finds.
  bool trailing_dot = false;
  std::size_t end = size;
  if (size != 0 && text[size - 1] == '.') {
    trailing_dot = true;
    end = size - 1;
  }
  if (end == 0) {
    error_label = 1;
    return HostError::empty_label;
  }

  const ScratchLease<HostScratch> scratch;
  PointBuffer mapped(scratch->mapped);
  MappedHost host;
  const HostError mapping =
      map_host<Tables>(text, end, options.use_std3_ascii_rules,
                       options.url_rules && !options.use_std3_ascii_rules, mapped, host);
  if (mapping != HostError::none) {
    error_label = label_number(mapped.data(), mapped.size());
    return mapping;
  }

  const std::uint32_t* normalized = mapped.data();
  std::size_t normalized_size = mapped.size();
  std::uint8_t host_flags = host.flags;
  if ((host_flags & IdnaFlag::nfc_check) != 0 && !nfc_quick_yes<Tables>(normalized, normalized_size)) {
    normalized_size =
        nfc_into<Tables>(normalized, normalized_size, scratch->composed, scratch->order);
    normalized = scratch->composed.data.get();
    // Composition makes new code points: every later step looks, but for
    // the STD3 statuses, which it makes of no code points without one.
    host_flags |= static_cast<std::uint8_t>(~IdnaFlag::std3_status);
    host.changed = true;
  }

  // A form the text already is, as long as every label passes, is the text
  // itself: the ASCII form of an unchanged ASCII host (its "xn--" labels
  // are written back as they stand), and the Unicode form of an unchanged
  // host until an "xn--" label turns up. Such a form is not written label by
  // label; it is copied at the end.
  // The mapped code points of an unchanged ASCII host are its bytes.
  const bool points_are_bytes = host.ascii && !host.changed;
  const bool ascii_is_text = write_ascii && points_are_bytes;
  bool unicode_is_text = write_unicode && !host.changed;

  // Each label is checked and written as soon as it is split, so no record
  // of the labels is kept. Whether the bidi rule applies depends on the
  // whole host: labels from the first one holding right-to-left text on are
  // held to it at once, and the labels before it afterwards.
  AceLabelBuffer ace_label;
  if (write_ascii && !ascii_is_text) {
    ascii->clear();
    ascii->reserve(size + 8);
  }
  if (write_unicode) {
    unicode->clear();
    if (!unicode_is_text) unicode->reserve(size + 8);
  }
  // Without the ASCII form, a label's ASCII text is written here when its
  // length or its "xn--" form must be judged.
  std::string spare;
  std::size_t ascii_size = 0;
  bool bidi = false;
  std::size_t bidi_from = 0;
  HostLabel label;
  // A decoded label's UTF-8, written while its code points are judged.
  char decoded_utf8[4 * max_label_bytes];
  std::size_t decoded_utf8_size = 0;
  for (std::size_t start = 0;;) {
    const std::size_t stop = label_end(normalized, start, normalized_size);
    HostError error = read_label(normalized + start, stop - start, ace_label, label,
                                 points_are_bytes ? text + start : nullptr);
    std::uint8_t label_flags = host_flags;
    if (error == HostError::none) {
      error = label_is_valid_flagged<Tables>(
          label.points, label.size, label.was_ace, options, label_flags,
          write_unicode && label.was_ace ? decoded_utf8 : nullptr, &decoded_utf8_size);
    }
    if (error == HostError::none && !bidi && (label_flags & IdnaFlag::right_to_left) != 0 &&
        has_right_to_left<Tables>(label.points, label.size)) {
      bidi = true;
      bidi_from = start;
    }
    if (error == HostError::none && bidi && !check_bidi_label<Tables>(label.points, label.size)) {
      error = HostError::bidi_rule;
    }

    std::size_t label_bytes = 0;
    if (error == HostError::none) {
      if (write_ascii && !ascii_is_text) {
        if (start != 0) ascii->push_back('.');
        const std::size_t label_start = ascii->size();
        error = append_label_output(label, *ascii);
        label_bytes = ascii->size() - label_start;
      } else if (label.was_ace) {
        error = check_ace_label(label, spare);
        label_bytes = label.ace_size;
      } else if (ascii_is_text) {
        label_bytes = label.size;
      } else if (options.verify_dns_length) {
        spare.clear();
        error = append_label_output(label, spare);
        label_bytes = spare.size();
      }
    }
    if (error == HostError::none && options.verify_dns_length &&
        label_bytes > max_dns_label_bytes) {
      error = HostError::label_too_long;
    }
    if (error != HostError::none) {
      error_label = label_number(normalized, start);
      return error;
    }
    if (!write_ascii || ascii_is_text) ascii_size += label_bytes + (start != 0);
    if constexpr (write_unicode) {
      // Where the code points are the text's bytes, text is copied as bytes.
      if (unicode_is_text && label.was_ace) {
        // The labels before this one are the text's own; the '.' before
        // this one is written below.
        unicode_is_text = false;
        unicode->reserve(size + 8);
        const std::size_t before = start == 0 ? 0 : start - 1;
        if (points_are_bytes) {
          unicode->append(text, before);
        } else {
          append_utf8(*unicode, normalized, before);
        }
      }
      if (!unicode_is_text) {
        if (start != 0) unicode->push_back('.');
        if (label.was_ace) {
          unicode->append(decoded_utf8, decoded_utf8_size);
        } else if (points_are_bytes) {
          unicode->append(text + start, stop - start);
        } else {
          append_label_unicode(label, *unicode);
        }
      }
    }
    if (stop == normalized_size) break;
    start = stop + 1;
  }

  // The labels before the first right-to-left one are read again; they
  // passed every other check, so they all split and decode.
  for (std::size_t start = 0; bidi && start < bidi_from;) {
    const std::size_t stop = label_end(normalized, start, normalized_size);
    if (read_label(normalized + start, stop - start, ace_label, label) != HostError::none ||
        !check_bidi_label<Tables>(label.points, label.size)) {
      error_label = label_number(normalized, start);
      return HostError::bidi_rule;
    }
    start = stop + 1;
  }

  if (write_ascii && !ascii_is_text) ascii_size = ascii->size();
  if (options.verify_dns_length && ascii_size > max_dns_name_bytes) {
    error_label = 0;
    return HostError::name_too_long;
  }

  if (write_ascii && !ascii_is_text && trailing_dot) ascii->push_back('.');
  if (write_unicode && !unicode_is_text && trailing_dot) unicode->push_back('.');
  outcome.ascii_is_text = ascii_is_text;
  outcome.unicode_is_text = unicode_is_text;
  outcome.text_is_ascii = host.ascii;
  return HostError::none;
}

// The pipeline writing the forms asked for into the caller's buffers; a form
// that is the text itself is only reported.
template <class Tables, HostOutput output>
HostOutcome pipeline_into(const char* text, std::size_t size, const NormalizeOptions& options,
                          std::string* ascii, std::string* unicode) {
  HostOutcome outcome;
  outcome.error = host_pipeline<Tables, output>(text, size, options, ascii, unicode, outcome);
  outcome.ok = outcome.error == HostError::none;
  return outcome;
}

// The byte verdict, then the pipeline for a host it does not answer. A name
// the verdict answers holds no "xn--" label, so its answer is both forms.
template <class Tables, HostOutput output>
HostOutcome forms_into(const char* text, std::size_t size, const NormalizeOptions& options,
                       std::string* ascii, std::string* unicode) {
  const AsciiHostVerdict verdict = ascii_host_verdict(text, size, ascii_host_rules(options));
  if (verdict == AsciiHostVerdict::other) {
    return pipeline_into<Tables, output>(text, size, options, ascii, unicode);
  }
  HostOutcome outcome;
  outcome.ok = true;
  outcome.text_is_ascii = true;
  if (verdict == AsciiHostVerdict::unchanged) {
    outcome.ascii_is_text = ascii != nullptr;
    outcome.unicode_is_text = unicode != nullptr;
    return outcome;
  }
  for (std::string* form : {ascii, unicode}) {
    if (form == nullptr) continue;
    form->resize(size);
    lower_ascii(text, size, &(*form)[0]);
  }
  return outcome;
}

// A result's strings from an outcome: the text where a form is the text, and
// nothing of a rejected host.
void settle(const HostOutcome& outcome, const char* text, std::size_t size, std::string* ascii,
            std::string* unicode) {
  for (std::string* form : {ascii, unicode}) {
    if (form == nullptr) continue;
    const bool is_text = form == ascii ? outcome.ascii_is_text : outcome.unicode_is_text;
    if (!outcome.ok) {
      *form = std::string();
    } else if (is_text) {
      form->assign(text, size);
    }
  }
}

template <class Result>
void copy_reason(const HostOutcome& outcome, Result& result) {
  result.ok = outcome.ok;
  result.error = outcome.error;
  result.error_label = outcome.error_label;
}

}  // namespace

template <class Tables>
NormalizeResult host_normalize_pipeline(const char* text, std::size_t size,
                                        const NormalizeOptions& options) {
  NormalizeResult result{true, std::string()};
  const HostOutcome outcome =
      pipeline_into<Tables, HostOutput::ascii>(text, size, options, &result.value, nullptr);
  settle(outcome, text, size, &result.value, nullptr);
  copy_reason(outcome, result);
  return result;
}

template <class Tables>
HostForms host_forms_pipeline(const char* text, std::size_t size,
                              const NormalizeOptions& options) {
  HostForms forms{true, std::string(), std::string()};
  const HostOutcome outcome = pipeline_into<Tables, HostOutput::both>(text, size, options,
                                                                     &forms.ascii, &forms.unicode);
  settle(outcome, text, size, &forms.ascii, &forms.unicode);
  copy_reason(outcome, forms);
  return forms;
}

namespace {

// The result of a name the byte verdict answered (unchanged or lowered),
// built in place.
NormalizeResult plain_result(const char* text, std::size_t size, AsciiHostVerdict verdict) {
  NormalizeResult result{true, std::string(text, size)};
  if (verdict == AsciiHostVerdict::lowered) lower_ascii(text, size, &result.value[0]);
  return result;
}

}  // namespace

#define RAVELIN_HOST_INSTANTIATE(NS, ID, TEXT)                            \
  template NormalizeResult host_normalize_pipeline<NS::Tables>(           \
      const char* text, std::size_t size, const NormalizeOptions& options); \
  template HostForms host_forms_pipeline<NS::Tables>(                     \
      const char* text, std::size_t size, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_INSTANTIATE)
#undef RAVELIN_HOST_INSTANTIATE

namespace {

// The byte verdict needs no tables, but an unknown version still fails
// every host: versions are numbered from 0 without gaps.
bool known_version(UnicodeVersion version) noexcept {
  return static_cast<std::size_t>(version) < unicode_version_count();
}

}  // namespace

// The verdict comes before the switch over versions, so that the plain names
// that make up most input pay for neither.
NormalizeResult host_normalize_one(const char* text, std::size_t size,
                                   const NormalizeOptions& options) {
  const AsciiHostVerdict verdict = ascii_host_verdict(text, size, ascii_host_rules(options));
  if (verdict != AsciiHostVerdict::other && known_version(options.version)) {
    return plain_result(text, size, verdict);
  }
  return with_unicode_tables(options.version, NormalizeResult{false, std::string()},
                             [&](auto tables) {
                               return host_normalize_pipeline<decltype(tables)>(text, size,
                                                                                options);
                             });
}

namespace {

// A rejected outcome with no reason, for a version outside the registry.
HostOutcome unknown_version() { return HostOutcome{}; }

}  // namespace

HostOutcome host_normalize_into(const char* text, std::size_t size,
                                const NormalizeOptions& options, std::string& ascii) {
  return with_unicode_tables(options.version, unknown_version(), [&](auto tables) {
    return forms_into<decltype(tables), HostOutput::ascii>(text, size, options, &ascii, nullptr);
  });
}

HostOutcome host_to_unicode_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode) {
  return with_unicode_tables(options.version, unknown_version(), [&](auto tables) {
    return forms_into<decltype(tables), HostOutput::unicode>(text, size, options, nullptr,
                                                             &unicode);
  });
}

HostOutcome host_check_into(const char* text, std::size_t size, const NormalizeOptions& options,
                            std::string& ascii, std::string& unicode) {
  return with_unicode_tables(options.version, unknown_version(), [&](auto tables) {
    return forms_into<decltype(tables), HostOutput::both>(text, size, options, &ascii, &unicode);
  });
}

NormalizeResult host_to_unicode_one(const char* text, std::size_t size,
                                    const NormalizeOptions& options) {
  NormalizeResult result{true, std::string()};
  const HostOutcome outcome = host_to_unicode_into(text, size, options, result.value);
  settle(outcome, text, size, nullptr, &result.value);
  copy_reason(outcome, result);
  return result;
}

HostForms host_check_one(const char* text, std::size_t size, const NormalizeOptions& options) {
  HostForms forms{true, std::string(), std::string()};
  const HostOutcome outcome = host_check_into(text, size, options, forms.ascii, forms.unicode);
  settle(outcome, text, size, &forms.ascii, &forms.unicode);
  copy_reason(outcome, forms);
  return forms;
}

}  // namespace ravelin
