// Mapping, the first step of host normalisation: the host's UTF-8 is decoded
// and every code point replaced as the IDNA table of one Unicode version
// says (always nontransitional: deviation characters stay). Malformed UTF-8
// and disallowed code points fail the host; the first of them in text order
// is the reason. Under the STD3 rules a code point with a STD3 status (data
// before 16.0.0) is kept as it is: the label checks judge it after NFC,
// which may compose it into a valid one ('=' and U+0338 into U+2260).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ascii.hpp"
#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "host/host_error.hpp"
#include "host/small_buffer.hpp"
#include "unicode/tables.hpp"

#if defined(__SSE2__) && defined(__GNUC__)
#define RAVELIN_MAPPING_SSE2 1
#include <emmintrin.h>
#endif

namespace ravelin {

namespace mapping_detail {

#if RAVELIN_MAPPING_SSE2
// Writes text[0, 16) as 16 code points to out when every byte is one that
// maps to itself without a table lookup (a-z, 0-9, '-', '.'), as in most of
// every host's ASCII; false, writing nothing, otherwise.
inline bool copy_plain_block(const char* text, std::uint32_t* out) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // Bytes from 0x80 up are negative here, so they fall in no range.
  const auto in_range = [v](char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  const __m128i plain =
      _mm_or_si128(_mm_or_si128(in_range('a', 'z'), in_range('-', '.')), in_range('0', '9'));
  if (_mm_movemask_epi8(plain) != 0xFFFF) return false;
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_unpacklo_epi8(v, zero);
  const __m128i high = _mm_unpackhi_epi8(v, zero);
  auto* to = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
  _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
  _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
  _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
  return true;
}
#endif

// What the tables map the common ASCII bytes to (a-z, 0-9, '-' and '.' to
// themselves, A-Z to a-z), which a test holds them to; 0 sends a byte to the
// table lookup.
struct AsciiMapping {
  std::uint8_t to[128];
  constexpr AsciiMapping() : to() {
    for (int c = 0; c < 128; ++c) {
      if (is_ascii_lower(c) || is_ascii_digit(c) || c == '-' || c == '.') {
        to[c] = static_cast<std::uint8_t>(c);
      }
      if (is_ascii_upper(c)) to[c] = static_cast<std::uint8_t>(c + ('a' - 'A'));
    }
  }
};
constexpr AsciiMapping ascii_mapping;

}  // namespace mapping_detail

// What mapping learnt of a host on the way, for the steps after it.
struct MappedHost {
  // The IdnaFlag bits of every code point written.
  std::uint8_t flags = 0;
  // Some code point was replaced or dropped: without that, the mapped code
  // points are the text's own.
  bool changed = false;
  // The text holds no byte from 0x80 up.
  bool ascii = true;
  // Where mapping stopped short of its limit: the offset of the first code
  // point not mapped, or the end of the text.
  std::size_t stopped = 0;
};

// Appends the mapped code points of text[0, end) to mapped and gives
// HostError::none. On a failure mapped holds the code points mapped before
// it, so that the caller can tell the label it falls in. url_rules refuses a
// forbidden domain code point as it is written; the caller leaves it off
// under the STD3 rules, whose label check refuses every one of them and so
// names the reason. mapped never grows past limit code points: where a
// mapping would take it past limit less one per byte still to come, mapping
// stops before that code point, with host.stopped at it. host's flags,
// changed and ascii take in what this text adds.
template <class Tables>
HostError map_host(const char* text, std::size_t end, bool use_std3_ascii_rules, bool url_rules,
                   std::size_t limit, PointBuffer& mapped, MappedHost& host) {
  // The loop writes through a local pointer: each input byte yields at most
  // one code point except through a mapping, so room for the bytes still to
  // come is checked only where a mapping is appended.
  const std::size_t base = mapped.size();
  mapped.reserve(base + end);
  std::uint32_t* points = mapped.data() + base;
  std::size_t count = 0;
  // Keeps what was mapped before a failure.
  const auto stop = [&mapped, &count, base](HostError error) {
    mapped.resize(base + count);
    return error;
  };
  std::uint8_t flags = 0;
  bool changed = false;
  bool ascii = true;
  // The last character whose mapping passed the URL rules; 0 maps to itself.
  std::uint32_t url_judged = 0;
  const auto finish = [&](std::size_t stopped) {
    host.flags |= flags;
    host.changed |= changed;
    host.ascii &= ascii;
    host.stopped = stopped;
    return stop(HostError::none);
  };
  // Past a block that is not plain, the bytes up to scalar_end are mapped
  // one by one before the next block is tried.
  std::size_t scalar_end = 0;
  for (std::size_t pos = 0; pos < end;) {
#if RAVELIN_MAPPING_SSE2
    if (pos >= scalar_end) {
      if (end - pos >= 16) {
        if (mapping_detail::copy_plain_block(text + pos, points + count)) {
          pos += 16;
          count += 16;
          continue;
        }
        scalar_end = pos + 16;
      } else if (count == pos && end >= 16) {
        // The last block overlaps the ones before. While the code points sit
        // at their bytes' offsets (count == pos), as over any run of plain
        // bytes, it writes over those already written the values they hold.
        if (mapping_detail::copy_plain_block(text + end - 16, points + end - 16)) {
          count = end;
          break;
        }
        scalar_end = end;
      }
    }
#endif
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(text[pos]);
    std::uint32_t cp = byte;
    if (byte < 0x80) {
      ++pos;
      const std::uint8_t plain = mapping_detail::ascii_mapping.to[byte];
      if (plain != 0) {
        changed |= plain != byte;
        points[count++] = plain;
        continue;
      }
    } else {
      ascii = false;
      // Locals of their own, so that pos and the code points stay in
      // registers on the ASCII path.
      std::size_t next = pos;
      std::uint32_t value = 0;
      ErrorCode error;
      if (!decode_utf8_sequence(text, end, next, value, error)) {
        return stop(HostError::invalid_utf8);
      }
      pos = next;
      cp = value;
    }
    const std::uint32_t* mapping = nullptr;
    std::uint32_t length = 0;
    std::uint8_t cp_flags = 0;
    const IdnaStatus status = Tables::idna_lookup(cp, mapping, length, cp_flags);
    flags |= cp_flags;
    switch (static_cast<std::uint8_t>(status)) {
      case static_cast<std::uint8_t>(IdnaStatus::valid):
      case static_cast<std::uint8_t>(IdnaStatus::deviation):  // nontransitional
        if (url_rules && is_forbidden_domain_code_point(cp)) {
          return stop(HostError::forbidden_code_point);
        }
        points[count++] = cp;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::ignored):
        changed = true;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed):
        return stop(HostError::disallowed);
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_valid):
        // Kept as valid, and under the STD3 rules for the label checks.
        if (url_rules && is_forbidden_domain_code_point(cp)) {
          return stop(HostError::forbidden_code_point);
        }
        points[count++] = cp;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_mapped):
        if (use_std3_ascii_rules) {
          points[count++] = cp;
          break;
        }
        // fall through
      case static_cast<std::uint8_t>(IdnaStatus::mapped):
        // A fullwidth solidus or commercial at maps to the ASCII one. A
        // mapping just judged (a character repeated) is not judged again.
        if (url_rules && cp != url_judged) {
          for (std::uint32_t k = 0; k < length; ++k) {
            if (is_forbidden_domain_code_point(mapping[k])) {
              return stop(HostError::forbidden_code_point);
            }
          }
          url_judged = cp;
        }
        if (base + count + length + (end - pos) > limit) return finish(start);
        if (base + count + length + (end - pos) > mapped.capacity()) {
          mapped.resize(base + count);
          mapped.reserve(base + count + length + (end - pos));
          points = mapped.data() + base;
        }
        // Mappings are a few code points: a loop, not a string copy.
        for (std::uint32_t k = 0; k < length; ++k) points[count + k] = mapping[k];
        count += length;
        changed = true;
        break;
      default:  // no status the tables define
        break;
    }
  }
  return finish(end);
}

}  // namespace ravelin
