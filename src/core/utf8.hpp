// Strict UTF-8 conversion: the one decoder and encoder of the library.
//
// Decoding rejects every malformed form (stray continuation bytes, truncation,
// bad continuations, overlongs, surrogates, values past U+10FFFF) with its own
// ErrorCode, reporting the first failure in byte order and never a partial
// result. Encoding rejects only values past U+10FFFF and writes a surrogate
// in its three-byte form; the library's own decoders (UTF-8 and Punycode)
// never produce one, so only a caller's arbitrary code points can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"

namespace ravelin {

using CodePoints = std::vector<std::uint32_t>;

// Reads the multi-byte sequence whose lead byte (0x80 or above) is text[pos].
// On success stores its value, moves pos past it and answers true; otherwise
// stores why in error and leaves pos alone. The one place that judges UTF-8:
// utf8_to_codepoints throws what it reports, host normalisation only rejects.
inline bool decode_utf8_sequence(const char* text, std::size_t size, std::size_t& pos,
                                 std::uint32_t& value, ErrorCode& error) noexcept {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t continuation;
  if (lead >= 0xC0 && lead <= 0xDF) {
    continuation = 1;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    continuation = 3;
    value = lead & 0x07u;
  } else {
    error = ErrorCode::invalid_utf8_sequence;
    return false;
  }
  // Truncation is judged before any continuation byte is looked at.
  if (pos + continuation >= size) {
    error = ErrorCode::truncated_utf8_sequence;
    return false;
  }
  for (std::size_t i = 1; i <= continuation; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if ((byte & 0xC0u) != 0x80u) {
      error = ErrorCode::invalid_utf8_continuation;
      return false;
    }
    value = (value << 6) | (byte & 0x3Fu);
  }
  static constexpr std::uint32_t overlong_limit[] = {0, 0x7F, 0x7FF, 0xFFFF};
  if (value <= overlong_limit[continuation]) {
    error = ErrorCode::overlong_utf8_sequence;
    return false;
  }
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    error = ErrorCode::invalid_utf8_code_point;
    return false;
  }
  pos += continuation + 1;
  return true;
}

// Writes the UTF-8 form of cp, which must be at most U+10FFFF, to out (room
// for 4 bytes) and returns its length: the one encoder, which every caller
// that appends code points goes through.
inline std::size_t encode_utf8_point(std::uint32_t cp, char* out) noexcept {
  if (cp <= 0x7F) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp <= 0x7FF) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp <= 0xFFFF) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

CodePoints utf8_to_codepoints(std::string_view bytes);
std::string codepoints_to_utf8(const CodePoints& points);

// The same on buffers the caller owns: out has room for size code points
// (one per byte at most); returns how many were written.
std::size_t utf8_to_codepoints(const char* text, std::size_t size, std::uint32_t* out);
std::string codepoints_to_utf8(const std::uint32_t* points, std::size_t count);

// Appends the UTF-8 form of one code point (at most U+10FFFF) to out.
void append_utf8(std::string& out, std::uint32_t cp);

// The same for points[0, count); a value above U+10FFFF throws, with the
// code points before its chunk of 64 appended.
void append_utf8(std::string& out, const std::uint32_t* points, std::size_t count);

bool has_non_ascii(std::string_view bytes) noexcept;

}  // namespace ravelin
