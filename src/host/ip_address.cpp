#include "host/ip_address.hpp"

#include <algorithm>

#include "core/ascii.hpp"

namespace ravelin {
namespace {

constexpr std::uint64_t two_to_the_32 = std::uint64_t{1} << 32;

// One part of an IPv4 address: decimal, "0x"/"0X" hex (nothing after the
// prefix is 0) or "0"-prefixed octal. Any number of digits may come, so the
// value saturates at 2^32, which is out of range in every place.
bool parse_ipv4_number(std::string_view part, std::uint64_t& value) noexcept {
  if (part.empty()) return false;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  value = 0;
  for (const char c : part) {
    const int digit = ascii_hex_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return false;
    value = value * radix + static_cast<unsigned>(digit);
    if (value > two_to_the_32) value = two_to_the_32;
  }
  return true;
}

// The last label of host, a single trailing empty one aside; false when
// there is none to look at ("" and ".").
bool last_label(std::string_view host, std::string_view& last) noexcept {
  if (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
    if (host.empty()) return false;
  }
  const std::size_t dot = host.rfind('.');
  last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  return true;
}

// Shortest lower-case hex of piece, written at out; returns the end.
char* write_hex(std::uint16_t piece, char* out) noexcept {
  static constexpr char digits[] = "0123456789abcdef";
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (piece >> shift) & 0xFu;
    if (digit != 0 || started || shift == 0) {
      *out++ = digits[digit];
      started = true;
    }
  }
  return out;
}

char* write_decimal_byte(unsigned byte, char* out) noexcept {
  if (byte >= 100) *out++ = static_cast<char>('0' + byte / 100);
  if (byte >= 10) *out++ = static_cast<char>('0' + byte / 10 % 10);
  *out++ = static_cast<char>('0' + byte % 10);
  return out;
}

}  // namespace

bool ends_in_a_number(std::string_view host) noexcept {
  std::string_view last;
  if (!last_label(host, last) || last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), [](char c) { return is_ascii_digit(c); })) return true;
  // Digits alone were taken above, so only the "0x" form can still parse.
  std::uint64_t ignored = 0;
  return parse_ipv4_number(last, ignored);
}

HostError parse_ipv4(std::string_view host, std::uint32_t& address, std::size_t& part) noexcept {
  // One trailing empty part is allowed.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (std::count(host.begin(), host.end(), '.') > 3) {
    part = 0;
    return HostError::ipv4_too_many_parts;
  }
  // Every part is read before any is judged too large: a part that is not a
  // number is the failure even after an earlier one out of range.
  std::uint64_t numbers[4] = {};
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    const std::string_view text =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!parse_ipv4_number(text, numbers[count])) {
      part = count + 1;
      return HostError::ipv4_non_numeric_part;
    }
    ++count;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) {
      part = i + 1;
      return HostError::ipv4_out_of_range_part;
    }
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) {
    part = count;
    return HostError::ipv4_out_of_range_part;
  }
  std::uint64_t value = last;
  for (std::size_t i = 0; i + 1 < count; ++i) value += numbers[i] << (8 * (3 - i));
  address = static_cast<std::uint32_t>(value);
  part = 0;
  return HostError::none;
}

HostError parse_ipv6(std::string_view inside, Ipv6Address& address) noexcept {
  address.fill(0);
  const std::size_t size = inside.size();
  std::size_t pointer = 0;
  std::size_t piece_index = 0;
  std::size_t compress = 0;
  bool compressed = false;
  // The character at i, or '\0' past the end; a '\0' inside matches nothing
  // that the checks below look for, as the end does.
  auto at = [&](std::size_t i) noexcept { return i < size ? inside[i] : '\0'; };

  if (at(0) == ':') {
    if (at(1) != ':') return HostError::ipv6_invalid_compression;
    pointer = 2;
    piece_index = 1;
    compress = 1;
    compressed = true;
  }
  while (pointer < size) {
    if (piece_index == 8) return HostError::ipv6_too_many_pieces;
    if (inside[pointer] == ':') {
      if (compressed) return HostError::ipv6_multiple_compression;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      compressed = true;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    for (int digit = 0; length < 4 && (digit = ascii_hex_value(at(pointer))) >= 0; ++length) {
      value = value * 0x10 + static_cast<unsigned>(digit);
      ++pointer;
    }
    if (at(pointer) == '.') {
      if (length == 0) return HostError::ipv4_in_ipv6_invalid_code_point;
      pointer -= length;
      if (piece_index > 6) return HostError::ipv4_in_ipv6_too_many_pieces;
      int numbers_seen = 0;
      while (pointer < size) {
        if (numbers_seen > 0) {
          if (inside[pointer] != '.' || numbers_seen >= 4) {
            return HostError::ipv4_in_ipv6_invalid_code_point;
          }
          ++pointer;
        }
        if (!is_ascii_digit(at(pointer))) return HostError::ipv4_in_ipv6_invalid_code_point;
        int ipv4_piece = -1;
        while (is_ascii_digit(at(pointer))) {
          const int number = at(pointer) - '0';
          if (ipv4_piece == 0) return HostError::ipv4_in_ipv6_invalid_code_point;
          ipv4_piece = ipv4_piece < 0 ? number : ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return HostError::ipv4_in_ipv6_out_of_range_part;
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return HostError::ipv4_in_ipv6_too_few_parts;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (pointer == size) return HostError::ipv6_invalid_code_point;
    } else if (pointer < size) {
      return HostError::ipv6_invalid_code_point;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compressed) {
    // Move the pieces after "::" to the end; the zeros they leave are the
    // run it stands for.
    std::size_t swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      const std::uint16_t moved = address[compress + swaps - 1];
      address[compress + swaps - 1] = address[piece_index];
      address[piece_index] = moved;
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return HostError::ipv6_too_few_pieces;
  }
  return HostError::none;
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
  char text[15];
  char* end = text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    end = write_decimal_byte((address >> shift) & 0xFFu, end);
    if (shift != 0) *end++ = '.';
  }
  out.assign(text, end);
}

void serialize_ipv6(const Ipv6Address& address, std::string& out) {
  // The first longest run of two or more zero pieces is written "::".
  std::size_t compress = 8;
  std::size_t longest = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end;
  }
  char text[41];
  char* end = text;
  *end++ = '[';
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == compress) {
      *end++ = ':';
      if (i == 0) *end++ = ':';
      i += longest - 1;
      continue;
    }
    end = write_hex(address[i], end);
    if (i != 7) *end++ = ':';
  }
  *end++ = ']';
  out.assign(text, end);
}

}  // namespace ravelin
