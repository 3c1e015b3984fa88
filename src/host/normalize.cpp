#include "host/normalize.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "core/cancel.hpp"
#include "core/limits.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "host/bidi.hpp"
#include "host/compact.hpp"
#include "host/ip_address.hpp"
#include "host/label_checks.hpp"
#include "host/labels.hpp"
#include "host/mapping.hpp"
#include "host/output.hpp"
#include "host/percent.hpp"
#include "host/small_buffer.hpp"
#include "unicode/nfc.hpp"

namespace ravelin {

namespace {

// What a long host spills into, kept per thread between calls: the mapped
// code points, the composed text with its scratch for hosts not already in
// NFC, and the compact form of a host that mapping makes longer than its
// text.
struct HostScratch {
  ScratchBlock<std::uint32_t> mapped;
  ScratchBlock<std::uint32_t> composed;
  ScratchBlock<std::uint32_t> work;
  ScratchBlock<std::uint32_t> order;
  CompactBlocks compact;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_normalize;

  std::size_t bytes_held() const noexcept {
    return mapped.bytes_held() + composed.bytes_held() + work.bytes_held() + order.bytes_held() +
           compact.bytes_held();
  }
};

// A host is mapped into 32-bit code points while they are at most one per
// byte of its text, or this many: a longer expansion is held compact
// (host/compact.hpp), so that no host needs more than a few bytes per byte
// of its text. Below the floor, where the bytes are few, the plain form is
// the faster.
constexpr std::size_t plain_points_floor = std::size_t{1} << 22;

// The most code points one byte of text maps to: eighteen for the three
// bytes of U+FDFA. Only a reservation rests on it.
constexpr std::size_t max_points_per_byte = 6;

// The text a compact host is mapped in, a piece at a time.
constexpr std::size_t compact_piece_bytes = std::size_t{1} << 16;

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

// The end of a piece of text[from, end) of about piece bytes, moved back to
// the start of a UTF-8 sequence so that no sequence is cut (a malformed one
// fails in the piece where it starts, as in the whole text).
std::size_t piece_end(const char* text, std::size_t from, std::size_t end, std::size_t piece) {
  if (end - from <= piece) return end;
  std::size_t at = from + piece;
  for (int back = 0; back < 3 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++back) {
    --at;
  }
  return at;
}

// The one call of map_host: text[0, size) appended to mapped under options.
template <class Tables>
HostError map_piece(const char* text, std::size_t size, const NormalizeOptions& options,
                    std::size_t limit, PointBuffer& mapped, MappedHost& host) {
  return map_host<Tables>(text, size, options.use_std3_ascii_rules,
                          options.url_rules && !options.use_std3_ascii_rules, limit, mapped, host);
}

// Maps text[0, end) into mapped, cancel_poll_interval bytes at a time with a
// poll between, stopping (host.stopped before end) where mapped would pass
// limit code points.
template <class Tables>
[[gnu::always_inline]] inline HostError map_text(const char* text, std::size_t end,
                                                 const NormalizeOptions& options,
                                                 std::size_t limit, PointBuffer& mapped,
                                                 MappedHost& host) {
  mapped.resize(0);
  if (end <= cancel_poll_interval) return map_piece<Tables>(text, end, options, limit, mapped, host);
  // Room for the whole text at once, as map_host reserves for one piece: a
  // block grown piece by piece would be copied, old and new held together.
  mapped.reserve(end);
  for (std::size_t from = 0;;) {
    const std::size_t to = piece_end(text, from, end, cancel_poll_interval);
    const HostError error =
        map_piece<Tables>(text + from, to - from, options, limit - (end - to), mapped, host);
    host.stopped += from;
    if (error != HostError::none || host.stopped != to || to == end) return error;
    from = to;
    poll_cancel();
  }
}

// Maps text[0, end) into compact, a piece at a time, each brought to NFC as
// far as its last boundary (nfc_last_boundary), the rest carried to the
// next. On a failure error_label is set as for a plain host.
template <class Tables>
HostError map_compact(const char* text, std::size_t end, const NormalizeOptions& options,
                      HostScratch& scratch, CompactHost& compact, MappedHost& host,
                      std::size_t& error_label) {
  compact.reserve(max_points_per_byte * end);
  PointBuffer window(scratch.mapped);
  std::size_t dots = 0;
  CancelCountdown countdown;
  for (std::size_t from = 0; from < end;) {
    const std::size_t to = piece_end(text, from, end, compact_piece_bytes);
    const HostError error = map_piece<Tables>(text + from, to - from, options,
                                              std::numeric_limits<std::size_t>::max(), window, host);
    if (error != HostError::none) {
      error_label = dots + label_number(window.data(), window.size());
      return error;
    }
    const std::uint32_t* points = window.data();
    const std::size_t settled =
        to == end ? window.size() : nfc_last_boundary<Tables>(points, window.size());
    dots += label_number(points, settled) - 1;
    if ((host.flags & IdnaFlag::nfc_check) != 0 && !nfc_quick_yes<Tables>(points, settled)) {
      const std::size_t composed =
          nfc_append<Tables>(points, settled, scratch.composed, 0, scratch.work, scratch.order);
      compact.add(scratch.composed.data.get(), composed);
      // Composition makes new code points: every later step looks, but for
      // the STD3 statuses, which it makes of no code points without one.
      host.flags |= static_cast<std::uint8_t>(~IdnaFlag::std3_status);
      host.changed = true;
    } else {
      compact.add(points, settled);
    }
    const std::size_t carried = window.size() - settled;
    std::memmove(window.data(), points + settled, carried * sizeof *points);
    window.resize(carried);
    countdown.tick(to - from);
    from = to;
  }
  compact.finish();
  return HostError::none;
}

// The normalised host as code points, its labels slices of them. bytes, when
// not null, is the text whose bytes the code points are.
class PointText {
 public:
  PointText(const std::uint32_t* points, std::size_t size, const char* bytes) noexcept
      : points_(points), size_(size), bytes_(bytes) {}

  std::size_t size() const noexcept { return size_; }
  std::size_t label_end(std::size_t start) const noexcept {
    return ravelin::label_end(points_, start, size_);
  }
  HostError read(std::size_t start, std::size_t stop, AceLabelBuffer& ace,
                 HostLabel& label) const {
    return read_label(points_ + start, stop - start, ace, label,
                      bytes_ != nullptr ? bytes_ + start : nullptr);
  }
  std::size_t label_number(std::size_t at) const noexcept {
    return ravelin::label_number(points_, at);
  }
  void append_utf8(std::string& out, std::size_t count) const {
    ravelin::append_utf8(out, points_, count);
  }

 private:
  const std::uint32_t* points_;
  std::size_t size_;
  const char* bytes_;
};

// A compact host (host/compact.hpp). A label short enough to be an "xn--"
// label the decoder takes is copied out as code points, and read as any
// label; a longer one is read where it lies, through its ranks.
class RankedText {
 public:
  // every_label_ranked reads every label but an "xn--" one through its
  // ranks, however short (host_detail::Holding::ranked).
  RankedText(const CompactHost& host, std::uint32_t (&copied)[max_label_bytes],
             bool every_label_ranked) noexcept
      : points_(host.points()),
        size_(host.size()),
        dot_(host.rank_of('.')),
        copied_(copied),
        every_label_ranked_(every_label_ranked) {}

  std::size_t size() const noexcept { return size_; }
  std::size_t label_end(std::size_t start) const { return points_.find_rank(dot_, start, size_); }
  HostError read(std::size_t start, std::size_t stop, AceLabelBuffer& ace,
                 HostLabel& label) const {
    const std::size_t length = stop - start;
    const bool xn = length >= ace_prefix_length && points_[start] == 'x' &&
                    points_[start + 1] == 'n' && points_[start + 2] == '-' &&
                    points_[start + 3] == '-';
    if (length == 0 || (length <= max_label_bytes && (xn || !every_label_ranked_))) {
      for (std::size_t i = 0; i < length; ++i) copied_[i] = points_[start + i];
      return read_label(copied_, length, ace, label);
    }
    // Longer than any "xn--" label the decoder takes.
    if (xn) return HostError::invalid_punycode;
    label_points_ = points_.from(start);
    label = HostLabel{nullptr, length, false, nullptr, 0, &label_points_};
    return HostError::none;
  }
  std::size_t label_number(std::size_t at) const {
    std::size_t number = 1;
    for (std::size_t i = points_.find_rank(dot_, 0, at); i < at;
         i = points_.find_rank(dot_, i + 1, at)) {
      ++number;
    }
    return number;
  }
  void append_utf8(std::string& out, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) ravelin::append_utf8(out, points_[i]);
  }

 private:
  RankedPoints points_;
  std::size_t size_;
  std::uint32_t dot_;
  std::uint32_t* copied_;
  bool every_label_ranked_;
  // What the label last read through its ranks points to.
  mutable RankedPoints label_points_;
};

// Browsers hold a label of ASCII digits alone to no bidi condition, so that
// "1.\u064A" is a host (the URL Standard's own tests expect it); UTS #46's
// test file rejects it under rule 1.
template <class Points>
bool bidi_exempt(const Points& c, std::size_t n, const NormalizeOptions& options) {
  if (!options.url_rules) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t cp = c[i];
    if (cp < '0' || cp > '9') return false;
  }
  return true;
}

// The steps after mapping and NFC, label by label over labels (a PointText
// or a RankedText), in the order that decides a rejected host's reason:
// the split, the label checks, the bidi rule once a right-to-left label has
// been seen, the ASCII form and its length; then the bidi rule on the labels
// before the first right-to-left one, and last the length of the name.
// host is what mapping learnt; host_flags the IdnaFlag bits of the
// normalised code points; points_are_bytes tells that the code points are
// text's bytes.
template <class Tables, HostOutput output, class Labels>
HostError label_pipeline(const Labels& labels, const char* text, std::size_t size,
                         bool trailing_dot, const NormalizeOptions& options,
                         const MappedHost& host, std::uint8_t host_flags, bool points_are_bytes,
                         std::size_t unicode_size, std::string* ascii, std::string* unicode,
                         HostOutcome& outcome) {
  std::size_t& error_label = outcome.error_label;
  constexpr bool write_ascii = output != HostOutput::unicode;
  constexpr bool write_unicode = output != HostOutput::ascii;
  const std::size_t normalized_size = labels.size();

  // A form the text already is, as long as every label passes, is the text
  // itself: the ASCII form of an unchanged ASCII host (its "xn--" labels
  // are written back as they stand), and the Unicode form of an unchanged
  // host until an "xn--" label turns up. Such a form is not written label by
  // label; it is copied at the end.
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
    if (!unicode_is_text) unicode->reserve(unicode_size + 8);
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
  std::size_t poll_at = cancel_poll_interval;
  const bool empty_labels = options.allows_empty_labels();
  if (empty_labels && normalized_size == 0 && !trailing_dot) {
    // Mapping left nothing: the URL rules allow empty labels, not an empty host.
    error_label = 1;
    return HostError::empty_label;
  }
  for (std::size_t start = 0;;) {
    const std::size_t stop = labels.label_end(start);
    if (stop == start && empty_labels) {
      // Nothing to check or write but the '.' before it.
      if (start != 0) {
        if (write_ascii && !ascii_is_text) ascii->push_back('.');
        if (!write_ascii || ascii_is_text) ++ascii_size;
        if (write_unicode && !unicode_is_text) unicode->push_back('.');
      }
      if (stop == normalized_size) break;
      start = stop + 1;
      continue;
    }
    HostError error = labels.read(start, stop, ace_label, label);
    if (error == HostError::none) {
      error = with_label_points(label, [&](const auto& points) {
        std::uint8_t label_flags = host_flags;
        HostError checked = label_is_valid_flagged<Tables>(
            points, label.size, label.was_ace, options, label_flags,
            write_unicode && label.was_ace ? decoded_utf8 : nullptr, &decoded_utf8_size);
        if (checked == HostError::none && !bidi &&
            (label_flags & IdnaFlag::right_to_left) != 0 &&
            has_right_to_left<Tables>(points, label.size)) {
          bidi = true;
          bidi_from = start;
        }
        if (checked == HostError::none && bidi && !bidi_exempt(points, label.size, options) &&
            !check_bidi_label<Tables>(points, label.size)) {
          checked = HostError::bidi_rule;
        }
        return checked;
      });
    }

    std::size_t label_bytes = 0;
    if (error == HostError::none) {
      if (options.verify_dns_length && !label.was_ace && label.size > max_dns_label_bytes) {
        // Its ASCII form takes at least a byte per code point: too long for
        // DNS, which is known without writing it.
        error = HostError::label_too_long;
      } else if (write_ascii && !ascii_is_text) {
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
      error_label = labels.label_number(start);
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
          labels.append_utf8(*unicode, before);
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
    if (stop >= poll_at) {
      poll_cancel();
      poll_at = stop + cancel_poll_interval;
    }
    start = stop + 1;
  }

  // The labels before the first right-to-left one are read again; they
  // passed every other check, so they all split and decode.
  for (std::size_t start = 0; bidi && start < bidi_from;) {
    const std::size_t stop = labels.label_end(start);
    if (stop == start) {
      start = stop + 1;
      continue;
    }
    if (labels.read(start, stop, ace_label, label) != HostError::none ||
        !with_label_points(label, [&](const auto& points) {
          return bidi_exempt(points, label.size, options) ||
                 check_bidi_label<Tables>(points, label.size);
        })) {
      error_label = labels.label_number(start);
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

// The whole pipeline: mapping (in text order: its failure is the reason
// before any label's), NFC, then the labels.
template <class Tables, HostOutput output>
HostError host_pipeline(const char* text, std::size_t size, const NormalizeOptions& options,
                        std::string* ascii, std::string* unicode, host_detail::Holding holding,
                        HostOutcome& outcome) {
  std::size_t& error_label = outcome.error_label;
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
    if (trailing_dot && options.allows_empty_labels()) {
      // "." is the root alone: two empty labels, its own form.
      outcome.ascii_is_text = output != HostOutput::unicode;
      outcome.unicode_is_text = output != HostOutput::ascii;
      outcome.text_is_ascii = true;
      return HostError::none;
    }
    error_label = 1;
    return HostError::empty_label;
  }

  const ScratchLease<HostScratch> scratch;
  MappedHost host;
  if (holding == host_detail::Holding::automatic) {
    PointBuffer mapped(scratch->mapped);
    const HostError mapping = map_text<Tables>(text, end, options,
                                               std::max(plain_points_floor, end), mapped, host);
    if (mapping != HostError::none) {
      error_label = label_number(mapped.data(), mapped.size());
      return mapping;
    }
    if (host.stopped == end) {
      const std::uint32_t* normalized = mapped.data();
      std::size_t normalized_size = mapped.size();
      std::uint8_t host_flags = host.flags;
      if ((host_flags & IdnaFlag::nfc_check) != 0 &&
          !nfc_quick_yes<Tables>(normalized, normalized_size)) {
        normalized_size =
            nfc_into<Tables>(normalized, normalized_size, scratch->composed, scratch->order);
        normalized = scratch->composed.data.get();
        // Composition makes new code points: every later step looks, but for
        // the STD3 statuses, which it makes of no code points without one.
        host_flags |= static_cast<std::uint8_t>(~IdnaFlag::std3_status);
        host.changed = true;
      }
      // The mapped code points of an unchanged ASCII host are its bytes.
      const bool points_are_bytes = host.ascii && !host.changed;
      return label_pipeline<Tables, output>(
          PointText(normalized, normalized_size, points_are_bytes ? text : nullptr), text, size,
          trailing_dot, options, host, host_flags, points_are_bytes, size, ascii, unicode,
          outcome);
    }
  }

  // Mapping makes the host longer than its text: it is mapped again, compact.
  host = MappedHost{};
  CompactHost compact(scratch->compact);
  const HostError mapping =
      map_compact<Tables>(text, end, options, *scratch, compact, host, error_label);
  if (mapping != HostError::none) return mapping;
  std::uint32_t copied[max_label_bytes];
  return label_pipeline<Tables, output>(
      RankedText(compact, copied, holding == host_detail::Holding::ranked), text, size,
      trailing_dot, options, host, host.flags, false, compact.utf8_size(), ascii, unicode,
      outcome);
}

// The pipeline writing the forms asked for into the caller's buffers; a form
// that is the text itself is only reported.
template <class Tables, HostOutput output>
HostOutcome pipeline_into(const char* text, std::size_t size, const NormalizeOptions& options,
                          std::string* ascii, std::string* unicode,
                          host_detail::Holding holding = host_detail::Holding::automatic) {
  HostOutcome outcome;
  outcome.error =
      host_pipeline<Tables, output>(text, size, options, ascii, unicode, holding, outcome);
  outcome.ok = outcome.error == HostError::none;
  return outcome;
}

// The byte verdict, then the pipeline for a host it does not answer. A name
// the verdict answers holds no "xn--" label, so its answer is both forms.
// The forms of a name the byte verdict answered (unchanged or lowered): it
// holds no "xn--" label, so its answer is both forms.
inline HostOutcome verdict_forms(const char* text, std::size_t size, AsciiHostVerdict verdict,
                                 std::string* ascii, std::string* unicode) {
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

// The byte verdict, then the pipeline for a host it does not answer.
template <class Tables, HostOutput output>
[[gnu::always_inline]] inline HostOutcome domain_forms_into(
    const char* text, std::size_t size, const NormalizeOptions& options, std::string* ascii,
    std::string* unicode, host_detail::Holding holding = host_detail::Holding::automatic) {
  const AsciiHostVerdict verdict = ascii_host_verdict(text, size, ascii_host_rules(options));
  if (verdict == AsciiHostVerdict::other) {
    return pipeline_into<Tables, output>(text, size, options, ascii, unicode, holding);
  }
  return verdict_forms(text, size, verdict, ascii, unicode);
}

// An IP address's serialised form, written to each form asked for, or the
// text where it is already that form.
void write_address(HostOutcome& outcome, const std::string& serialised, const char* text,
                   std::size_t size, std::string* ascii, std::string* unicode) {
  const bool is_text = serialised.size() == size && std::memcmp(serialised.data(), text, size) == 0;
  outcome.ascii_is_text = ascii != nullptr && is_text;
  outcome.unicode_is_text = unicode != nullptr && is_text;
  outcome.text_is_ascii = is_text;
  if (is_text) return;
  if (ascii != nullptr) *ascii = serialised;
  if (unicode != nullptr) *unicode = serialised;
}

HostOutcome failed_address(HostError error, std::size_t label) {
  HostOutcome outcome;
  outcome.error = error;
  outcome.error_label = label;
  return outcome;
}

// Whether host may end in a number: its last byte, but for one trailing
// '.', is a digit, a hex letter or the 'x' of "0x". Most hosts end in a
// letter past 'f', and are then known to be domains at once.
inline bool may_end_in_a_number(std::string_view host) noexcept {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty()) return false;
  const auto c = static_cast<unsigned char>(host.back() | 0x20);
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == 'x';
}

// A domain whose ASCII form (or Unicode form, when only that was written)
// ends in a number must be an IPv4 address, written in its place. The forms
// agree on it: a label of digits or "0x" and hex digits is ASCII, the same
// in both, and a label that differs is no number in either. text is the
// caller's text, host what the forms were made from (the text with its
// escapes decoded).
HostOutcome settle_domain(HostOutcome outcome, const char* text, std::size_t size,
                          const char* host, std::size_t host_size, std::string* ascii,
                          std::string* unicode) {
  if (!outcome.ok) return outcome;
  const bool form_is_text = ascii != nullptr ? outcome.ascii_is_text : outcome.unicode_is_text;
  const std::string_view result =
      form_is_text ? std::string_view(host, host_size)
                   : std::string_view(ascii != nullptr ? *ascii : *unicode);
  if (may_end_in_a_number(result) && ends_in_a_number(result)) {
    std::uint32_t address = 0;
    std::size_t part = 0;
    const HostError error = parse_ipv4(result, address, part);
    if (error != HostError::none) return failed_address(error, part);
    std::string serialised;
    serialize_ipv4(address, serialised);
    HostOutcome ip;
    ip.ok = true;
    ip.type = HostType::ipv4;
    write_address(ip, serialised, text, size, ascii, unicode);
    return ip;
  }
  if (host != text) {
    // A form that is the decoded text is not the caller's text: it is copied.
    for (std::string* buffer : {ascii, unicode}) {
      if (buffer == nullptr) continue;
      bool& is_text = buffer == ascii ? outcome.ascii_is_text : outcome.unicode_is_text;
      if (!is_text) continue;
      buffer->assign(host, host_size);
      is_text = false;
    }
  }
  return outcome;
}

// A special URL's host as browsers parse it: a bracketed IPv6 address; else
// the text with its percent escapes decoded, to ASCII as a domain (empty
// labels and forbidden code points as options say), and then, when it ends
// in a number, an IPv4 address. verdict is the byte verdict on text, or
// "other" to send every domain through the pipeline (what
// host_normalize_pipeline and host_forms_pipeline give).
template <class Tables, HostOutput output>
HostOutcome url_forms_into(const char* text, std::size_t size, const NormalizeOptions& options,
                           std::string* ascii, std::string* unicode, AsciiHostVerdict verdict,
                           host_detail::Holding holding = host_detail::Holding::automatic) {
  if (verdict != AsciiHostVerdict::other) {
    // A name the verdict answers holds no '[' and no '%'.
    return settle_domain(verdict_forms(text, size, verdict, ascii, unicode), text, size, text,
                         size, ascii, unicode);
  }
  if (size != 0 && text[0] == '[') {
    if (size < 2 || text[size - 1] != ']') return failed_address(HostError::ipv6_unclosed, 0);
    Ipv6Address address;
    const HostError error = parse_ipv6(std::string_view(text + 1, size - 2), address);
    if (error != HostError::none) return failed_address(error, 0);
    std::string serialised;
    serialize_ipv6(address, serialised);
    HostOutcome outcome;
    outcome.ok = true;
    outcome.type = HostType::ipv6;
    write_address(outcome, serialised, text, size, ascii, unicode);
    return outcome;
  }
  if (std::memchr(text, '%', size) == nullptr) {
    return settle_domain(
        pipeline_into<Tables, output>(text, size, options, ascii, unicode, holding), text, size,
        text, size, ascii, unicode);
  }
  std::string decoded;
  percent_decode(std::string_view(text, size), decoded);
  return settle_domain(pipeline_into<Tables, output>(decoded.data(), decoded.size(), options,
                                                     ascii, unicode, holding),
                       text, size, decoded.data(), decoded.size(), ascii, unicode);
}

template <class Tables, HostOutput output>
[[gnu::always_inline]] inline HostOutcome forms_into(
    const char* text, std::size_t size, const NormalizeOptions& options, std::string* ascii,
    std::string* unicode, host_detail::Holding holding = host_detail::Holding::automatic) {
  if (!options.url_rules) {
    return domain_forms_into<Tables, output>(text, size, options, ascii, unicode, holding);
  }
  // The plain name that most hosts are, ending in a letter past 'f', is
  // answered here without a call.
  const AsciiHostVerdict verdict = ascii_host_verdict(text, size, ascii_host_rules(options));
  if (verdict != AsciiHostVerdict::other &&
      !may_end_in_a_number(std::string_view(text, size))) {
    return verdict_forms(text, size, verdict, ascii, unicode);
  }
  return url_forms_into<Tables, output>(text, size, options, ascii, unicode, verdict, holding);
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
  result.type = outcome.type;
}

}  // namespace

template <class Tables>
NormalizeResult host_normalize_pipeline(const char* text, std::size_t size,
                                        const NormalizeOptions& options) {
  NormalizeResult result{true, std::string()};
  const HostOutcome outcome =
      options.url_rules
          ? url_forms_into<Tables, HostOutput::ascii>(text, size, options, &result.value,
                                                      nullptr, AsciiHostVerdict::other)
          : pipeline_into<Tables, HostOutput::ascii>(text, size, options, &result.value, nullptr);
  settle(outcome, text, size, &result.value, nullptr);
  copy_reason(outcome, result);
  return result;
}

template <class Tables>
HostForms host_forms_pipeline(const char* text, std::size_t size,
                              const NormalizeOptions& options) {
  HostForms forms{true, std::string(), std::string()};
  const HostOutcome outcome =
      options.url_rules
          ? url_forms_into<Tables, HostOutput::both>(text, size, options, &forms.ascii,
                                                     &forms.unicode, AsciiHostVerdict::other)
          : pipeline_into<Tables, HostOutput::both>(text, size, options, &forms.ascii,
                                                    &forms.unicode);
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
  if (options.url_rules) {
    NormalizeResult result{true, std::string()};
    const HostOutcome outcome = host_normalize_into(text, size, options, result.value);
    settle(outcome, text, size, &result.value, nullptr);
    copy_reason(outcome, result);
    return result;
  }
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

HostOutcome host_detail::forms_into(const char* text, std::size_t size,
                                    const NormalizeOptions& options, std::string* ascii,
                                    std::string* unicode, Holding holding) {
  return with_unicode_tables(options.version, unknown_version(), [&](auto tables) {
    using Tables = decltype(tables);
    if (ascii == nullptr) {
      return ravelin::forms_into<Tables, HostOutput::unicode>(text, size, options, nullptr,
                                                             unicode, holding);
    }
    if (unicode == nullptr) {
      return ravelin::forms_into<Tables, HostOutput::ascii>(text, size, options, ascii, nullptr,
                                                           holding);
    }
    return ravelin::forms_into<Tables, HostOutput::both>(text, size, options, ascii, unicode,
                                                        holding);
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
