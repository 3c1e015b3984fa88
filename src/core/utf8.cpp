#include "core/utf8.hpp"

#include <cstddef>

#include "core/cancel.hpp"
#include "core/errors.hpp"

namespace ravelin {

namespace {

// Hands each code point of text[0, size) to put, in order; throws at the
// first malformed sequence.
template <class Put>
void each_code_point(const char* text, std::size_t size, Put put) {
  std::size_t pos = 0;
  while (pos < size) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      put(byte);
      ++pos;
      continue;
    }
    std::uint32_t value;
    ErrorCode error;
    if (!decode_utf8_sequence(text, size, pos, value, error)) throw_error(error);
    put(value);
  }
}

}  // namespace

std::size_t utf8_to_codepoints(const char* text, std::size_t size, std::uint32_t* out) {
  std::size_t count = 0;
  each_code_point(text, size, [out, &count](std::uint32_t cp) { out[count++] = cp; });
  return count;
}

CodePoints utf8_to_codepoints(std::string_view bytes) {
  // Reserved, not sized: only the pages the code points fill are touched.
  CodePoints out;
  out.reserve(bytes.size());
  each_code_point(bytes.data(), bytes.size(), [&out](std::uint32_t cp) { out.push_back(cp); });
  return out;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp > 0x10FFFF) throw_error(ErrorCode::invalid_unicode_code_point);
  char bytes[4];
  out.append(bytes, encode_utf8_point(cp, bytes));
}

void append_utf8(std::string& out, const std::uint32_t* points, std::size_t count) {
  // Encoded a chunk at a time on the stack and appended whole: appending byte
  // by byte costs a capacity check per byte, and sizing the string first
  // costs a pass to count and the zeroing of what is then overwritten.
  constexpr std::size_t chunk = 64;
  static_assert(cancel_poll_interval % chunk == 0, "polls fall on chunks");
  char bytes[chunk * 4];
  for (std::size_t from = 0; from < count; from += chunk) {
    if (from % cancel_poll_interval == 0 && from != 0) poll_cancel();
    const std::size_t to = count - from < chunk ? count : from + chunk;
    char* at = bytes;
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t cp = points[i];
      if (cp > 0x10FFFF) throw_error(ErrorCode::invalid_unicode_code_point);
      at += encode_utf8_point(cp, at);
    }
    out.append(bytes, static_cast<std::size_t>(at - bytes));
  }
}

std::string codepoints_to_utf8(const std::uint32_t* points, std::size_t count) {
  std::string out;
  append_utf8(out, points, count);
  return out;
}

std::string codepoints_to_utf8(const CodePoints& points) {
  return codepoints_to_utf8(points.data(), points.size());
}

bool has_non_ascii(std::string_view bytes) noexcept {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace ravelin
