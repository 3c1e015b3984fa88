#include "core/utf8.hpp"

#include <cstddef>

#include "core/errors.hpp"

namespace ravelin {

CodePoints utf8_to_codepoints(const std::string& bytes) {
  CodePoints out;
  out.reserve(bytes.size());
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  while (pos < size) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++pos;
      continue;
    }
    std::size_t continuation;
    std::uint32_t value;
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
      throw_error(ErrorCode::invalid_utf8_sequence);
    }
    // Truncation is judged before any continuation byte is looked at.
    if (pos + continuation >= size) throw_error(ErrorCode::truncated_utf8_sequence);
    for (std::size_t i = 1; i <= continuation; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[pos + i]);
      if ((byte & 0xC0u) != 0x80u) throw_error(ErrorCode::invalid_utf8_continuation);
      value = (value << 6) | (byte & 0x3Fu);
    }
    static constexpr std::uint32_t overlong_limit[] = {0, 0x7F, 0x7FF, 0xFFFF};
    if (value <= overlong_limit[continuation]) throw_error(ErrorCode::overlong_utf8_sequence);
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
      throw_error(ErrorCode::invalid_utf8_code_point);
    }
    out.push_back(value);
    pos += continuation + 1;
  }
  return out;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp <= 0x7F) {
    out.push_back(static_cast<char>(cp));
  } else if (cp <= 0x7FF) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0xFFFF) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    throw_error(ErrorCode::invalid_unicode_code_point);
  }
}

std::string codepoints_to_utf8(const CodePoints& points) {
  std::string out;
  out.reserve(points.size());
  for (const std::uint32_t cp : points) append_utf8(out, cp);
  return out;
}

bool has_non_ascii(const std::string& bytes) noexcept {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace ravelin
