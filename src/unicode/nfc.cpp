/*
 * Turns code points into canonical decomposed or composed form, with one Unicode version's tables
 * as the template parameter. nfd_into expands the text and orders its marks; nfc_into runs it
 * first and then recomposes within the same block. nfc and nfc_append try the quick check and
 * leave to nfc_into only what that cannot confirm. Results lie in the caller's scratch blocks,
 * whose growth can move them, so a data pointer must be fetched again after a call that may grow
 * its block.
 */
#include "unicode/nfc.hpp"

#include <algorithm>
#include <cstring>

namespace ravelin {

std::uint32_t hangul_compose(std::uint32_t first, std::uint32_t second) noexcept {
  // Unsigned subtraction wraps for values below the base, so one comparison tests both ends of the
  // range. U+1112 with U+1161 gives (18 * 21 + 0) * 28 = 10584 past s_base, which is U+D558.
  if (first - hangul::l_base < hangul::l_count) {
    if (second - hangul::v_base < hangul::v_count) {
      return hangul::s_base +
             ((first - hangul::l_base) * hangul::v_count + (second - hangul::v_base)) *
                 hangul::t_count;
    }
    return 0;
  }
  const std::uint32_t s = first - hangul::s_base;
  // A remainder other than 0 means the syllable already ends in a trailing consonant and can take
  // no other.
  if (s >= hangul::s_count || s % hangul::t_count != 0) return 0;
  // Strictly greater, since t_base itself stands for no consonant. U+D558 with U+11AB adds 4 and
  // gives U+D55C.
  if (second > hangul::t_base && second - hangul::t_base < hangul::t_count) {
    return first + (second - hangul::t_base);
  }
  return 0;
}

template <class Tables>
std::size_t nfd_into(const std::uint32_t* input, std::size_t size,
                     ScratchBlock<std::uint32_t>& out, ScratchBlock<std::uint32_t>& order) {
  // Most text decomposes to little more than its length; past that the block
  // grows, keeping what it holds.
  const std::size_t expected = size + size / 8 + 8;
  std::uint32_t* points =
      out.capacity >= expected ? out.data.get() : out.grow(expected, nullptr, 0);
  std::size_t count = 0;
  const auto room = [&out, &points, &count](std::size_t more) {
    // Growing may move the block, so points is replaced along with it; only the first count
    // elements are carried over.
    if (out.capacity - count < more) points = out.grow(2 * out.capacity + more, points, count);
  };
  for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t cp = input[i];
      // hangul_decompose writes up to three jamo straight into the block, so their room must exist
      // before the call.
      room(3);
      const unsigned jamo = hangul_decompose(cp, points + count);
      if (jamo != 0) {
        count += jamo;
        continue;
      }
      std::uint32_t length = 0;
      const std::uint32_t* decomposition = Tables::canonical_decomposition(cp, length);
      if (decomposition != nullptr) {
        room(length);
        for (std::uint32_t k = 0; k < length; ++k) points[count++] = decomposition[k];
      } else {
        points[count++] = cp;
      }
    }
  });

  // Ordering waits for the whole text, because one run of marks can come from the decompositions
  // of several neighbouring code points.
  nfc_detail::canonical_order(
      points, count,
      [](std::uint32_t cp) noexcept { return Tables::combining_class(cp); }, order);
  return count;
}

template <class Tables>
std::size_t nfc_into(const std::uint32_t* input, std::size_t size,
                     ScratchBlock<std::uint32_t>& out, ScratchBlock<std::uint32_t>& order) {
  const std::size_t count = nfd_into<Tables>(input, size, out, order);
  // Taken only after nfd_into, which may have moved the block.
  std::uint32_t* const points = out.data.get();

  // Composition only ever shortens the text, so it is written over the
  // decomposed form: the write position never passes the read position.
  std::size_t written = 0;
  // These outlive the chunk callback, so a starter in one chunk still composes with a mark in the
  // next.
  bool have_starter = false;
  std::size_t starter = 0;
  std::uint8_t last_class = 0;
  for_polled_chunks(0, count, [&](std::size_t from, std::size_t to) {
    for (std::size_t read = from; read < to; ++read) {
      const std::uint32_t cp = points[read];
      const std::uint8_t o = Tables::combining_class(cp);
      // last_class belongs to the last code point written: 0 means nothing stands between the
      // starter and cp. Otherwise a mark of equal or higher class blocks cp, so after an
      // uncomposed mark of class 230 another of 230 stays separate.
      if (have_starter && (last_class == 0 || last_class < o)) {
        std::uint32_t composed = hangul_compose(points[starter], cp);
        // The lookup tests its version's range of second code points first.
        if (composed == 0) composed = Tables::canonical_compose(points[starter], cp);
        if (composed != 0) {
          points[starter] = composed;
          // The absorbed code point leaves written and last_class alone, so the next one is tested
          // against the new composite as if it had never been there.
          continue;
        }
      }
      if (o == 0) {
        have_starter = true;
        starter = written;
      }
      points[written++] = cp;
      last_class = o;
    }
  });
  return written;
}

namespace {

// Room in out for more elements past its first size, keeping them.
std::uint32_t* room_for(ScratchBlock<std::uint32_t>& out, std::size_t size, std::size_t more) {
  // size never exceeds the capacity here, so the subtraction cannot wrap.
  if (out.capacity - size >= more) return out.data.get();
  return out.grow(std::max(2 * out.capacity, size + more), out.data.get(), size);
}

}  // namespace

template <class Tables>
std::size_t nfc_append(const std::uint32_t* input, std::size_t size,
                       ScratchBlock<std::uint32_t>& out, std::size_t out_size,
                       ScratchBlock<std::uint32_t>& work, ScratchBlock<std::uint32_t>& order) {
  // NFC rarely makes text longer: room for its length and a little more.
  room_for(out, out_size, size + size / 16 + 16);
  for (std::size_t from = 0; from < size;) {
    std::size_t to = size;
    // A last piece may be short: 65,540 code points with a boundary at 65,536 are cut into 65,536
    // and 4.
    if (size - from > nfc_piece_points) {
      // Back to a boundary; a piece without one (a starter and a long run of
      // marks) runs on to the next.
      to = from + nfc_piece_points;
      while (to > from && !nfc_boundary_before<Tables>(input[to])) --to;
      if (to == from) {
        to = from + nfc_piece_points;
        while (to < size && !nfc_boundary_before<Tables>(input[to])) ++to;
      }
    }
    const std::uint32_t* piece = input + from;
    std::size_t length = to - from;
    if (!nfc_quick_yes<Tables>(piece, length)) {
      // A piece that is the whole text is normalised where it belongs.
      if (out_size == 0 && from == 0 && to == size) return nfc_into<Tables>(piece, length, out, order);
      length = nfc_into<Tables>(piece, length, work, order);
      piece = work.data.get();
    }
    // The destination comes from room_for's result because out may just have moved; piece lies in
    // input or work, so the copy never overlaps.
    std::memcpy(room_for(out, out_size, length) + out_size, piece, length * sizeof *piece);
    out_size += length;
    from = to;
    if (from < size) poll_cancel();
  }
  return out_size;
}

template <class Tables>
CodePoints nfc(const CodePoints& input) {
  if (nfc_quick_yes<Tables>(input.data(), input.size())) return input;
  ScratchBlock<std::uint32_t> out;
  ScratchBlock<std::uint32_t> order;
  const std::size_t size = nfc_into<Tables>(input.data(), input.size(), out, order);
  return CodePoints(out.data.get(), out.data.get() + size);
}

#define RAVELIN_NFC_INSTANTIATE(NS, ID, TEXT)                                               \
  template CodePoints nfc<NS::Tables>(const CodePoints& input);                            \
  template std::size_t nfc_into<NS::Tables>(const std::uint32_t* input, std::size_t size,  \
                                            ScratchBlock<std::uint32_t>& out,             \
                                            ScratchBlock<std::uint32_t>& order);          \
  template std::size_t nfd_into<NS::Tables>(const std::uint32_t* input, std::size_t size,  \
                                            ScratchBlock<std::uint32_t>& out,             \
                                            ScratchBlock<std::uint32_t>& order);          \
  template std::size_t nfc_append<NS::Tables>(                                             \
      const std::uint32_t* input, std::size_t size, ScratchBlock<std::uint32_t>& out,      \
      std::size_t out_size, ScratchBlock<std::uint32_t>& work,                             \
      ScratchBlock<std::uint32_t>& order);
// Emits the definitions that the extern templates in nfc.hpp promise; the two lists must stay in
// step.
RAVELIN_UNICODE_VERSIONS(RAVELIN_NFC_INSTANTIATE)
#undef RAVELIN_NFC_INSTANTIATE

}  // namespace ravelin
