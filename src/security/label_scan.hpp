// The one pass over a label's code points that gathers what the display
// rules read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "security/rules/cjk_pattern.hpp"
#include "security/rules/country_letter.hpp"
#include "security/rules/dot_above.hpp"
#include "security/rules/mark_script.hpp"
#include "security/rules/nonspacing_marks.hpp"
#include "security/scratch.hpp"
#include "security/scripts.hpp"

namespace ravelin {
namespace security_detail {

// What one pass over a label's code points gathers for the rules.
struct LabelScan {
  bool all_allowed = true;
  bool ascii_letter = false;
  bool mixed_numbers = false;
  // The marks rule on the NFD as it is read, code point by code point and
  // decomposition by decomposition; it holds unless marks_need_order.
  bool marks_broken = false;
  bool marks_need_order = false;
  // A run of more than four nonspacing marks between starters, which
  // breaks the rule in any order: ordering moves no mark out of it.
  bool marks_broken_in_any_order = false;
  bool malformed = false;
  // mark_script and dot_above, read on the NFD: each nonspacing mark
  // against the nearest code point before it that is none.
  bool mark_off_script = false;
  bool dot_above = false;
  // The country letters in the label (country_letter.hpp).
  std::uint8_t country_letters = 0;
  // Every code point's skeleton is ASCII letters, digits and '-' (or
  // nothing): the label's skeleton is.
  bool ascii_word_skeleton = false;
  // A code point that lookalike_punctuation, cjk_pattern or digit_lookalike
  // judge with its neighbours: that rule then reads the label again.
  bool punctuation_seen = false;
  bool cjk_seen = false;
  bool digit_lookalike_seen = false;

  bool needs_neighbours() const noexcept {
    return punctuation_seen || cjk_seen || digit_lookalike_seen;
  }
  // ASCII letters are added to it at the end.
  LabelScripts scripts;
};

// The mark rules on one nonspacing mark (flags its security flags) and
// base, the code point of the NFD before it that is no nonspacing mark.
template <class Tables>
inline void judge_mark(std::uint32_t mark, std::uint8_t flags, std::uint16_t script_set,
                       std::uint32_t base, LabelScan& scan) noexcept {
  if ((flags & SecurityFlag::script_bound_mark) != 0) {
    scan.mark_off_script |= !mark_shares_script<Tables>(script_set, base);
  }
  scan.dot_above |= dot_above_breaks(base, mark);
}

constexpr std::uint32_t no_zero = 0xFFFFFFFF;

// One table read per non-ASCII code point; a label of one script reads its
// script set once. A code point with a decomposition costs the reads of its
// pieces, and a combining class is read only next to those pieces: the
// label is NFC, so two code points that follow each other in it are in
// canonical order already.
template <class Tables>
LabelScan scan_label(const char* label, std::size_t size) {
  LabelScan scan;
  std::uint32_t zero = no_zero;
  std::uint8_t flags_all = 0xFF;
  std::uint8_t flags_any = 0;
  bool ascii_other = false;
  bool cjk_context = false;
  std::uint32_t base = 0;
  std::uint32_t last_set = 0xFFFFFFFF;
  MarkRun marks;
  StarterBoundedMarks<Tables> long_marks;
  // The last code point of the NFD, and whether it was a piece of a
  // decomposition, whose order with the next one is to be checked.
  LazyClass<Tables> previous;
  bool previous_piece = false;
  // The end of the text and the next poll are one test.
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    const auto c = static_cast<unsigned char>(label[pos]);
    if (c < 0x80) {
      ++pos;
      marks.length = 0;
      if (long_marks.length != 0) long_marks.close(c);
      previous.set(c, 0);
      previous_piece = false;
      base = c;
      if (static_cast<unsigned>((c | 0x20) - 'a') < 26) {
        scan.ascii_letter = true;
      } else if (static_cast<unsigned>(c - '0') < 10) {
        if (zero == no_zero) zero = '0';
        scan.mixed_numbers |= zero != '0';
      } else {
        ascii_other |= c != '-';
      }
      continue;
    }
    std::uint32_t cp = 0;
    if (!next_code_point(label, size, pos, cp)) {
      scan.malformed = true;
      return scan;
    }
    const SecurityRecord record = Tables::security(cp);
    flags_all &= record.flags;
    flags_any |= record.flags;
    scan.country_letters |= country_letter_bit(cp);
    cjk_context |= is_cjk_contextual(cp);
    if (record.script_set != last_set) {
      last_set = record.script_set;
      add_scripts<Tables>(record.script_set, scan.scripts);
    }
    if (record.digit != 0) {
      const std::uint32_t digit_zero = cp - (record.digit - 1u);
      if (zero == no_zero) zero = digit_zero;
      scan.mixed_numbers |= zero != digit_zero;
    }
    if ((record.flags & SecurityFlag::decomposes) == 0) {
      const bool nonspacing = (record.flags & SecurityFlag::nonspacing_mark) != 0;
      long_marks.step(cp, nonspacing, previous);
      int cls = -1;
      if (previous_piece) {
        cls = combining_class_of<Tables>(cp);
        scan.marks_need_order |= cls != 0 && cls < previous.get();
      }
      previous.set(cp, cls);
      previous_piece = false;
      scan.marks_broken |= !marks.add(cp, nonspacing);
      if (nonspacing) {
        judge_mark<Tables>(cp, record.flags, record.script_set, base, scan);
        continue;
      }
      base = cp;
      // After a code point that is no nonspacing mark, those that are
      // neither nonspacing marks, digits nor decomposable leave the mark,
      // order and number rules as they stand: a long label of letters is
      // read in this loop, which gathers only what the other rules read.
      std::uint32_t last = cp;
      while (pos < stop && static_cast<unsigned char>(label[pos]) >= 0x80) {
        std::size_t next = pos;
        std::uint32_t point = 0;
        if (!next_letter_point(label, size, next, point)) break;
        const SecurityRecord plain = Tables::security(point);
        constexpr std::uint8_t rule_flags =
            SecurityFlag::decomposes | SecurityFlag::nonspacing_mark;
        if ((plain.flags & rule_flags) != 0 || plain.digit != 0) break;
        flags_all &= plain.flags;
        flags_any |= plain.flags;
        scan.country_letters |= country_letter_bit(point);
        cjk_context |= is_cjk_contextual(point);
        if (plain.script_set != last_set) {
          last_set = plain.script_set;
          add_scripts<Tables>(plain.script_set, scan.scripts);
        }
        last = point;
        pos = next;
      }
      if (last != cp) {
        previous.set(last, -1);
        base = last;
      }
      continue;
    }
    // Jamo are starters and no marks.
    if (cp - hangul::s_base < hangul::s_count) {
      base = cp;
      marks.length = 0;
      long_marks.step(hangul::l_base, false, previous);
      previous.set(hangul::l_base, 0);
      previous_piece = false;
      continue;
    }
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = nullptr;
    const std::uint32_t count = pieces_of<Tables>(cp, pieces, jamo);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t piece = pieces[i];
      // Nothing below U+0300 is a nonspacing mark.
      const SecurityRecord piece_record =
          piece >= 0x0300 ? Tables::security(piece) : SecurityRecord{0, 0, 0};
      const bool nonspacing = (piece_record.flags & SecurityFlag::nonspacing_mark) != 0;
      if (nonspacing) {
        judge_mark<Tables>(piece, piece_record.flags, piece_record.script_set, base, scan);
      } else {
        base = piece;
      }
      long_marks.step(piece, nonspacing, previous);
      const std::uint8_t cls = combining_class_of<Tables>(piece);
      scan.marks_need_order |= cls != 0 && cls < previous.get();
      previous.set(piece, cls);
      previous_piece = true;
      scan.marks_broken |= !marks.add(piece, nonspacing);
    }
  }
  scan.all_allowed = (flags_all & SecurityFlag::allowed) != 0;
  scan.ascii_word_skeleton = !ascii_other && (flags_all & SecurityFlag::ascii_word_skeleton) != 0;
  // A letter that reads as a digit matters only beside a decimal digit, and
  // most labels that hold one (a Cyrillic б or з) hold no digit at all.
  const bool digit_seen = zero != no_zero;
  scan.punctuation_seen = (flags_any & SecurityFlag::reads_as_punctuation) != 0;
  scan.cjk_seen = cjk_context;
  scan.digit_lookalike_seen = digit_seen && (flags_any & SecurityFlag::reads_as_digit) != 0;
  scan.marks_broken_in_any_order = long_marks.broken_at_end();
  if (scan.ascii_letter) scan.scripts.add_ascii_letters();
  return scan;
}

}  // namespace security_detail
}  // namespace ravelin
