#include "core/utf8.hpp"

#include <cstddef>

#include "core/errors.hpp"

namespace ravelin {

CodePoints utf8_to_codepoints(const std::string& bytes) {
  CodePoints out;
  out.reserve(bytes.size());
  const char* const text = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  while (pos < size) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++pos;
      continue;
    }
    std::uint32_t value;
    ErrorCode error;
    if (!decode_utf8_sequence(text, size, pos, value, error)) throw_error(error);
    out.push_back(value);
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
