// NFC, the canonical composition form, under one Unicode version's tables.
//
// nfc<Tables> is written once and compiled for every version's Tables.
// Text already in NFC, the usual case for host names, is confirmed by a quick
// check in one pass and copied; anything else is decomposed in full, put into
// canonical order and recomposed. Every input is accepted: code points that
// no table knows (surrogates, unassigned values, values above U+10FFFF) are
// starters that pass through unchanged. Only memory exhaustion can escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cancel.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

template <class Tables>
CodePoints nfc(const CodePoints& input);

// The full algorithm without the quick check: writes the NFC form of
// input[0, size) to the start of out, replacing what it held, and returns
// its length, with order for the ordering of long runs of marks. Both blocks
// grow as needed and keep their capacity, so a caller that reuses them
// allocates nothing once they are large enough. input must not lie in out.
template <class Tables>
std::size_t nfc_into(const std::uint32_t* input, std::size_t size,
                     ScratchBlock<std::uint32_t>& out, ScratchBlock<std::uint32_t>& order);

// The full canonical decomposition of every code point of input[0, size),
// written to the start of out and put in canonical order (NFD), with order
// for the ordering of long runs of marks; returns its length. Both blocks
// grow as needed and keep their capacity. input must not lie in out.
template <class Tables>
std::size_t nfd_into(const std::uint32_t* input, std::size_t size,
                     ScratchBlock<std::uint32_t>& out, ScratchBlock<std::uint32_t>& order);

// True when points[0, size) is certainly in NFC, so that nfc would return it
// unchanged: no code point with a quick-check answer other than Yes, and the
// marks in canonical order. One pass; false sends the text to nfc. Polls
// (core/cancel.hpp) on long text.
template <class Tables>
bool nfc_quick_yes(const std::uint32_t* points, std::size_t size) {
  std::uint8_t previous_class = 0;
  return !any_in_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t cp = points[i];
      // Nothing below U+0300 combines or decomposes.
      if (cp < 0x0300) {
        previous_class = 0;
        continue;
      }
      const std::uint8_t c = Tables::combining_class(cp);
      if ((c != 0 && c < previous_class) || Tables::nfc_quick_check(cp) != QuickCheck::Yes) {
        return true;
      }
      previous_class = c;
    }
    return false;
  });
}

// Whether NFC may cut text before cp: NFC of the text before it and NFC of
// the text from it on, put together, are NFC of the whole. True for a
// starter whose quick-check answer is Yes: no mark is reordered across it,
// and it composes with nothing before it.
template <class Tables>
bool nfc_boundary_before(std::uint32_t cp) noexcept {
  return cp < 0x0300 ||
         (Tables::combining_class(cp) == 0 && Tables::nfc_quick_check(cp) == QuickCheck::Yes);
}

// The last position of points[0, size) before which NFC may cut the text
// (see nfc_boundary_before), or 0 when there is none: what comes after it
// may still compose or be reordered with text that follows.
template <class Tables>
std::size_t nfc_last_boundary(const std::uint32_t* points, std::size_t size) noexcept {
  while (size != 0 && !nfc_boundary_before<Tables>(points[size - 1])) --size;
  return size == 0 ? 0 : size - 1;
}

// Appends the NFC form of input[0, size) to out, whose first out_size
// elements are kept, and returns out's new size; work and order are scratch.
// The text is cut at boundaries (nfc_boundary_before) into pieces of about
// nfc_piece_points code points, and only the pieces that the quick check
// cannot confirm go through nfc_into, so that the scratch stays small and
// out holds little more than the result. Polls between pieces
// (core/cancel.hpp). input must not lie in out, work or order.
template <class Tables>
std::size_t nfc_append(const std::uint32_t* input, std::size_t size,
                       ScratchBlock<std::uint32_t>& out, std::size_t out_size,
                       ScratchBlock<std::uint32_t>& work, ScratchBlock<std::uint32_t>& order);

constexpr std::size_t nfc_piece_points = std::size_t{1} << 16;

#define RAVELIN_NFC_EXTERN(NS, ID, TEXT)                                                   \
  extern template CodePoints nfc<NS::Tables>(const CodePoints& input);                    \
  extern template std::size_t nfc_into<NS::Tables>(const std::uint32_t* input,            \
                                                   std::size_t size,                      \
                                                   ScratchBlock<std::uint32_t>& out,      \
                                                   ScratchBlock<std::uint32_t>& order);  \
  extern template std::size_t nfd_into<NS::Tables>(const std::uint32_t* input,            \
                                                   std::size_t size,                      \
                                                   ScratchBlock<std::uint32_t>& out,      \
                                                   ScratchBlock<std::uint32_t>& order);  \
  extern template std::size_t nfc_append<NS::Tables>(                                     \
      const std::uint32_t* input, std::size_t size, ScratchBlock<std::uint32_t>& out,     \
      std::size_t out_size, ScratchBlock<std::uint32_t>& work,                            \
      ScratchBlock<std::uint32_t>& order);
RAVELIN_UNICODE_VERSIONS(RAVELIN_NFC_EXTERN)
#undef RAVELIN_NFC_EXTERN

// The Hangul syllable that first and second compose to arithmetically (a
// leading consonant with a vowel, or an LV syllable with a trailing
// consonant), or 0 when they do not.
std::uint32_t hangul_compose(std::uint32_t first, std::uint32_t second) noexcept;

namespace hangul {
constexpr std::uint32_t s_base = 0xAC00;
constexpr std::uint32_t s_count = 11172;
constexpr std::uint32_t l_base = 0x1100;
constexpr std::uint32_t l_count = 19;
constexpr std::uint32_t v_base = 0x1161;
constexpr std::uint32_t v_count = 21;
// U+11A7 is the base, not a trailing consonant: slot 0 means "none".
constexpr std::uint32_t t_base = 0x11A7;
constexpr std::uint32_t t_count = 28;
constexpr std::uint32_t n_count = v_count * t_count;  // 588
}  // namespace hangul

// Writes the jamo of the Hangul syllable cp to out and returns how many (2
// or 3); 0, writing nothing, when cp is no syllable. The tables hold no
// syllable: their decompositions are arithmetic.
inline unsigned hangul_decompose(std::uint32_t cp, std::uint32_t out[3]) noexcept {
  const std::uint32_t s = cp - hangul::s_base;
  if (s >= hangul::s_count) return 0;
  out[0] = hangul::l_base + s / hangul::n_count;
  out[1] = hangul::v_base + (s % hangul::n_count) / hangul::t_count;
  if (s % hangul::t_count == 0) return 2;
  out[2] = hangul::t_base + s % hangul::t_count;
  return 3;
}


namespace nfc_detail {

// Runs of non-starters up to this length are put in order by insertion, which
// is fastest for the few marks real text carries; longer runs by a counting
// sort over the 8-bit classes, so that no run costs more than linear time.
constexpr std::size_t short_run = 32;

// Sorts every maximal run of code points whose class is not 0 stably by class;
// class-0 code points never move and nothing crosses them. This is exactly
// what insertion of each mark behind the preceding marks of higher class
// gives, without its quadratic cost on long runs. scratch is reused between
// runs and only touched for runs longer than short_run. Every code point
// whose class is not 0 must lie below 2^24, as every mark does.
template <class ClassOf>
void canonical_order(std::uint32_t* points, std::size_t size, ClassOf class_of,
                     ScratchBlock<std::uint32_t>& scratch) {
  std::size_t i = 0;
  std::size_t poll_at = cancel_poll_interval;
  while (i < size) {
    if (i >= poll_at) {
      poll_cancel();
      poll_at = i + cancel_poll_interval;
    }
    std::uint8_t c = class_of(points[i]);
    if (c == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::uint8_t classes[short_run];
    bool in_order = true;
    std::uint8_t previous = 0;
    while (true) {
      if (i - start < short_run) classes[i - start] = c;
      if (c < previous) in_order = false;
      previous = c;
      if (++i == size) break;
      c = class_of(points[i]);
      if (c == 0) break;
      if (i >= poll_at) {
        poll_cancel();
        poll_at = i + cancel_poll_interval;
      }
    }
    // points[i], when there is one, is a starter: the next scan skips it.
    const std::size_t length = i - start;
    if (in_order) continue;
    std::uint32_t* run = points + start;
    if (length <= short_run) {
      for (std::size_t k = 1; k < length; ++k) {
        const std::uint32_t x = run[k];
        const std::uint8_t cx = classes[k];
        std::size_t j = k;
        while (j > 0 && classes[j - 1] > cx) {
          run[j] = run[j - 1];
          classes[j] = classes[j - 1];
          --j;
        }
        run[j] = x;
        classes[j] = cx;
      }
    } else {
      // Each mark is read once: a code point with a class other than 0 is
      // at most U+10FFFF, so it and its class share one word.
      std::size_t first_of_class[256] = {};
      std::uint32_t* keyed =
          scratch.capacity >= length ? scratch.data.get() : scratch.grow(length, nullptr, 0);
      for_polled_chunks(0, length, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
          const std::uint8_t mark_class = class_of(run[k]);
          ++first_of_class[mark_class];
          keyed[k] = std::uint32_t{mark_class} << 24 | run[k];
        }
      });
      std::size_t total = 0;
      for (std::size_t& slot : first_of_class) {
        const std::size_t count = slot;
        slot = total;
        total += count;
      }
      for_polled_chunks(0, length, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
          run[first_of_class[keyed[k] >> 24]++] = keyed[k] & 0xFFFFFFu;
        }
      });
    }
  }
}

}  // namespace nfc_detail

}  // namespace ravelin
