#include "host/labels.hpp"

#include "core/errors.hpp"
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

HostError read_label(const std::uint32_t* piece, std::size_t length, AceLabelBuffer& buffer,
                     HostLabel& label, const char* bytes) {
  if (length == 0) return HostError::empty_label;
  if (!is_ace_piece(piece, length)) {
    label = HostLabel{piece, length, false, nullptr, 0};
    return HostError::none;
  }
  // The decoder refuses what does not fit the buffer, and any piece holding
  // a code point from U+0080 up, so the decoder's input is taken as bytes.
  if (length > max_label_bytes) return HostError::invalid_punycode;
  if (bytes == nullptr) {
    for (std::size_t i = 0; i < length; ++i) {
      if (piece[i] >= 0x80) return HostError::invalid_punycode;
      buffer.bytes[i] = static_cast<char>(piece[i]);
    }
    bytes = buffer.bytes;
  }
  std::size_t size = 0;
  ErrorCode error{};
  if (!try_punycode_decode_points_padded(bytes, length, buffer.points, size, error)) {
    return HostError::invalid_punycode;
  }
  label = HostLabel{buffer.points, size, true, piece, length};
  return HostError::none;
}

}  // namespace ravelin
