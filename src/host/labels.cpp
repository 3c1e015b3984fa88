#include "host/labels.hpp"

#include "core/errors.hpp"
#include "core/limits.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {

namespace {

bool is_ace_piece(const std::uint32_t* piece, std::size_t length) noexcept {
  if (length < ace_prefix_length) return false;
  for (std::size_t i = 0; i < ace_prefix_length; ++i) {
    if (piece[i] != static_cast<unsigned char>(ace_prefix[i])) return false;
  }
  return true;
}

}  // namespace

bool read_label(const std::uint32_t* piece, std::size_t length, ByteBuffer& ace_bytes,
                PointBuffer& decoded, HostLabel& label) {
  if (length == 0) return false;
  if (!is_ace_piece(piece, length)) {
    label = HostLabel{piece, length, false, nullptr, 0};
    return true;
  }
  // A piece holding a code point from U+0080 up fails in the decoder, so the
  // decoder's input is taken as bytes here.
  ace_bytes.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    if (piece[i] >= 0x80) return false;
    ace_bytes[i] = static_cast<char>(piece[i]);
  }
  decoded.resize(length);
  std::size_t size = 0;
  try {
    size = punycode_decode_points(ace_bytes.data(), length, decoded.data());
  } catch (const RavelinError&) {
    return false;
  }
  decoded.resize(size);
  label = HostLabel{decoded.data(), size, true, piece, length};
  return true;
}

}  // namespace ravelin
