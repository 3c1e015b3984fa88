#include "unicode/nfc.hpp"

namespace ravelin {

std::uint32_t hangul_compose(std::uint32_t first, std::uint32_t second) noexcept {
  if (first - hangul::l_base < hangul::l_count) {
    if (second - hangul::v_base < hangul::v_count) {
      return hangul::s_base +
             ((first - hangul::l_base) * hangul::v_count + (second - hangul::v_base)) *
                 hangul::t_count;
    }
    return 0;
  }
  const std::uint32_t s = first - hangul::s_base;
  if (s >= hangul::s_count || s % hangul::t_count != 0) return 0;
  if (second > hangul::t_base && second - hangul::t_base < hangul::t_count) {
    return first + (second - hangul::t_base);
  }
  return 0;
}

template <class Tables>
std::size_t nfd_into(const std::uint32_t* input, std::size_t size,
                     ScratchBlock<std::uint32_t>& out, ScratchBlock<std::uint32_t>& order) {
  // Most text decomposes to at most twice its length; past that the block
  // grows, keeping what it holds.
  std::uint32_t* points = out.capacity >= 2 * size ? out.data.get() : out.grow(2 * size, nullptr, 0);
  std::size_t count = 0;
  const auto room = [&out, &points, &count](std::size_t more) {
    if (out.capacity - count < more) points = out.grow(2 * out.capacity + more, points, count);
  };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t cp = input[i];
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

  nfc_detail::canonical_order(
      points, count,
      [](std::uint32_t cp) noexcept { return Tables::combining_class(cp); }, order);
  return count;
}

template <class Tables>
std::size_t nfc_into(const std::uint32_t* input, std::size_t size,
                     ScratchBlock<std::uint32_t>& out, ScratchBlock<std::uint32_t>& order) {
  const std::size_t count = nfd_into<Tables>(input, size, out, order);
  std::uint32_t* const points = out.data.get();

  // Composition only ever shortens the text, so it is written over the
  // decomposed form: the write position never passes the read position.
  std::size_t written = 0;
  bool have_starter = false;
  std::size_t starter = 0;
  std::uint8_t last_class = 0;
  for (std::size_t read = 0; read < count; ++read) {
    const std::uint32_t cp = points[read];
    const std::uint8_t o = Tables::combining_class(cp);
    if (have_starter && (last_class == 0 || last_class < o)) {
      std::uint32_t composed = hangul_compose(points[starter], cp);
      // The lookup tests its version's range of second code points first.
      if (composed == 0) composed = Tables::canonical_compose(points[starter], cp);
      if (composed != 0) {
        points[starter] = composed;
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
  return written;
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
                                            ScratchBlock<std::uint32_t>& order);
RAVELIN_UNICODE_VERSIONS(RAVELIN_NFC_INSTANTIATE)
#undef RAVELIN_NFC_INSTANTIATE

}  // namespace ravelin
