// Mapping, the first step of host normalisation: the host's UTF-8 is decoded
// and every code point replaced as the IDNA table of one Unicode version
// says (always nontransitional: deviation characters stay). Malformed UTF-8
// and disallowed code points fail the host, as do the STD3 ASCII exceptions
// when use_std3_ascii_rules is set; the first of them in text order is the
// reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ascii.hpp"
#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "host/host_error.hpp"
#include "host/small_buffer.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

namespace mapping_detail {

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
};

// Replaces mapped's content with the mapped code points of text[0, end) and
// gives HostError::none. On a failure mapped holds the code points mapped
// before it, so that the caller can tell the label it falls in.
template <class Tables>
HostError map_host(const char* text, std::size_t end, bool use_std3_ascii_rules,
                   PointBuffer& mapped, MappedHost& host) {
  // The loop writes through a local pointer: each input byte yields at most
  // one code point except through a mapping, so room for the bytes still to
  // come is checked only where a mapping is appended.
  mapped.resize(0);
  mapped.reserve(end);
  std::uint32_t* points = mapped.data();
  std::size_t count = 0;
  // Keeps what was mapped before a failure.
  const auto stop = [&mapped, &count](HostError error) {
    mapped.resize(count);
    return error;
  };
  std::uint8_t flags = 0;
  bool changed = false;
  bool ascii = true;
  for (std::size_t pos = 0; pos < end;) {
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
        points[count++] = cp;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::ignored):
        changed = true;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed):
        return stop(HostError::disallowed);
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_valid):
        if (use_std3_ascii_rules) return stop(HostError::std3_disallowed);
        points[count++] = cp;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_mapped):
        if (use_std3_ascii_rules) return stop(HostError::std3_disallowed);
        // fall through
      case static_cast<std::uint8_t>(IdnaStatus::mapped):
        if (count + length + (end - pos) > mapped.capacity()) {
          mapped.resize(count);
          mapped.reserve(count + length + (end - pos));
          points = mapped.data();
        }
        std::memcpy(points + count, mapping, length * sizeof *points);
        count += length;
        changed = true;
        break;
      default:  // no status the tables define
        break;
    }
  }
  host.flags = flags;
  host.changed = changed;
  host.ascii = ascii;
  return stop(HostError::none);
}

}  // namespace ravelin
