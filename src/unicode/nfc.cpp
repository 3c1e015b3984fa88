#include "unicode/nfc.hpp"

namespace ravelin {

namespace {

constexpr std::uint32_t hangul_s_base = 0xAC00;
constexpr std::uint32_t hangul_s_count = 11172;
constexpr std::uint32_t hangul_l_base = 0x1100;
constexpr std::uint32_t hangul_l_count = 19;
constexpr std::uint32_t hangul_v_base = 0x1161;
constexpr std::uint32_t hangul_v_count = 21;
// U+11A7 is the base, not a trailing consonant: slot 0 means "none".
constexpr std::uint32_t hangul_t_base = 0x11A7;
constexpr std::uint32_t hangul_t_count = 28;
constexpr std::uint32_t hangul_n_count = hangul_v_count * hangul_t_count;  // 588

// Second code points of the composition table all lie in this range, so
// anything outside it can skip the table.
constexpr std::uint32_t compose_second_first = 0x0300;
constexpr std::uint32_t compose_second_last = 0x16D67;

}  // namespace

std::uint32_t hangul_compose(std::uint32_t first, std::uint32_t second) noexcept {
  if (first - hangul_l_base < hangul_l_count) {
    if (second - hangul_v_base < hangul_v_count) {
      return hangul_s_base +
             ((first - hangul_l_base) * hangul_v_count + (second - hangul_v_base)) *
                 hangul_t_count;
    }
    return 0;
  }
  const std::uint32_t s = first - hangul_s_base;
  if (s >= hangul_s_count || s % hangul_t_count != 0) return 0;
  if (second > hangul_t_base && second - hangul_t_base < hangul_t_count) {
    return first + (second - hangul_t_base);
  }
  return 0;
}

template <class Tables>
CodePoints nfc(const CodePoints& input) {
  if (input.empty()) return CodePoints();
  if (nfc_quick_yes<Tables>(input.data(), input.size())) return input;

  CodePoints buffer;
  buffer.reserve(input.size() * 2);
  for (const std::uint32_t cp : input) {
    const std::uint32_t s = cp - hangul_s_base;
    if (s < hangul_s_count) {
      buffer.push_back(hangul_l_base + s / hangul_n_count);
      buffer.push_back(hangul_v_base + (s % hangul_n_count) / hangul_t_count);
      if (s % hangul_t_count != 0) buffer.push_back(hangul_t_base + s % hangul_t_count);
      continue;
    }
    std::uint32_t length = 0;
    const std::uint32_t* decomposition = Tables::canonical_decomposition(cp, length);
    if (decomposition != nullptr) {
      buffer.insert(buffer.end(), decomposition, decomposition + length);
    } else {
      buffer.push_back(cp);
    }
  }

  std::vector<std::uint32_t> scratch;
  nfc_detail::canonical_order(
      buffer.data(), buffer.size(),
      [](std::uint32_t cp) noexcept { return Tables::combining_class(cp); }, scratch);

  CodePoints result;
  result.reserve(buffer.size());
  bool have_starter = false;
  std::size_t starter = 0;
  std::uint8_t last_class = 0;
  for (const std::uint32_t cp : buffer) {
    const std::uint8_t o = Tables::combining_class(cp);
    if (have_starter && (last_class == 0 || last_class < o)) {
      std::uint32_t composed = hangul_compose(result[starter], cp);
      if (composed == 0 && cp >= compose_second_first && cp <= compose_second_last) {
        composed = Tables::canonical_compose(result[starter], cp);
      }
      if (composed != 0) {
        result[starter] = composed;
        continue;
      }
    }
    if (o == 0) {
      have_starter = true;
      starter = result.size();
    }
    result.push_back(cp);
    last_class = o;
  }
  return result;
}

template CodePoints nfc<u16::Tables>(const CodePoints& input);
template CodePoints nfc<u17::Tables>(const CodePoints& input);

}  // namespace ravelin
