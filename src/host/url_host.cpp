#include "host/url_host.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/ascii.hpp"

namespace ravelin {
namespace {

// What a byte means while the authority is read. Most bytes of a host mean
// nothing, and one table read tells so.
enum ByteRole : std::uint8_t {
  plain = 0,
  ends_authority = 1,   // '/', '?', '#'
  ends_special = 2,     // '\': ends it after the special schemes only
  at_sign = 3,
  colon = 4,
  open_bracket = 5,
  close_bracket = 6,
};

constexpr std::array<std::uint8_t, 256> make_roles() {
  std::array<std::uint8_t, 256> roles{};
  roles['/'] = ends_authority;
  roles['?'] = ends_authority;
  roles['#'] = ends_authority;
  roles['\\'] = ends_special;
  roles['@'] = at_sign;
  roles[':'] = colon;
  roles['['] = open_bracket;
  roles[']'] = close_bracket;
  return roles;
}
constexpr std::array<std::uint8_t, 256> byte_roles = make_roles();

// U+FEFF in UTF-8, which readLines() leaves at the start of a file's first
// line.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

constexpr bool is_slash(char c) noexcept { return c == '/' || c == '\\'; }

constexpr bool is_scheme_byte(unsigned char c) noexcept {
  return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.';
}

// A scheme is ASCII: comparing it with a lower-case name needs only the
// letters folded.
bool scheme_is(std::string_view scheme, std::string_view lower) noexcept {
  if (scheme.size() != lower.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const auto c = static_cast<unsigned char>(scheme[i]);
    if ((is_ascii_upper(c) ? c + ('a' - 'A') : c) != static_cast<unsigned char>(lower[i])) {
      return false;
    }
  }
  return true;
}

enum class SchemeKind { special, file, other };

SchemeKind scheme_kind(std::string_view scheme) noexcept {
  for (std::string_view name : {"http", "https", "ws", "wss", "ftp"}) {
    if (scheme_is(scheme, name)) return SchemeKind::special;
  }
  return scheme_is(scheme, "file") ? SchemeKind::file : SchemeKind::other;
}

std::optional<std::string_view> nonempty(std::string_view host) noexcept {
  if (host.empty()) return std::nullopt;
  return host;
}

// Digits worth at most 65535, as many as there are, or none.
bool is_port(std::string_view text) noexcept {
  std::uint32_t value = 0;
  for (const char c : text) {
    if (!is_ascii_digit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return false;
  }
  return true;
}

// How an authority is read: after a special scheme or a scheme-relative
// "//" ('\' ends it), after another scheme ('\' is a plain byte), or as a
// URL without a scheme, from its first byte.
enum class Authority { special, other, bare };

// The host of the authority that starts at url[begin], in one pass: the
// host starts after the last '@' seen so far and ends at the first ':'
// outside brackets after it. What follows that ':' must be a port, or the
// authority is none: so an IPv6 address without brackets never gives its
// first group as a host. Read bare, an authority that ends in ':' before two
// slashes of either kind is text before a scheme ("Visit https://x.example",
// "<https://x.example>"), and none: read as a host with an empty port, it
// would give the scheme.
std::optional<std::string_view> authority_host(std::string_view url, std::size_t begin,
                                               Authority kind) noexcept {
  const std::uint8_t last_delimiter = kind == Authority::other ? ends_authority : ends_special;
  std::size_t host_begin = begin;
  std::size_t host_end = std::string_view::npos;
  bool in_brackets = false;
  std::size_t i = begin;
  for (; i < url.size(); ++i) {
    const std::uint8_t role = byte_roles[static_cast<unsigned char>(url[i])];
    if (role == plain) continue;
    if (role <= last_delimiter) break;
    switch (role) {
      case at_sign:
        host_begin = i + 1;
        host_end = std::string_view::npos;
        in_brackets = false;
        break;
      case colon:
        if (!in_brackets && host_end == std::string_view::npos) host_end = i;
        break;
      case open_bracket:
        in_brackets = true;
        break;
      case close_bracket:
        in_brackets = false;
        break;
      default:  // '\' after a scheme that is not special
        break;
    }
  }
  const bool before_scheme = kind == Authority::bare && i > begin && url[i - 1] == ':' &&
                             i + 1 < url.size() && is_slash(url[i]) && is_slash(url[i + 1]);
  if (before_scheme) return std::nullopt;
  if (host_end == std::string_view::npos) {
    host_end = i;
  } else if (!is_port(url.substr(host_end + 1, i - host_end - 1))) {
    return std::nullopt;
  }
  return nonempty(url.substr(host_begin, host_end - host_begin));
}

std::optional<std::string_view> file_host(std::string_view url, std::size_t pos) noexcept {
  if (pos + 1 >= url.size() || !is_slash(url[pos]) || !is_slash(url[pos + 1])) {
    return std::nullopt;
  }
  const std::size_t begin = pos + 2;
  std::size_t end = begin;
  while (end < url.size() && byte_roles[static_cast<unsigned char>(url[end])] != ends_authority &&
         url[end] != '\\') {
    ++end;
  }
  const std::string_view host = url.substr(begin, end - begin);
  const bool drive_letter = host.size() == 2 && is_ascii_letter(static_cast<unsigned char>(host[0])) &&
                            (host[1] == ':' || host[1] == '|');
  if (drive_letter) return std::nullopt;
  return nonempty(host);
}

// Whether url[pos...] is a port that ends the authority: digits worth at
// most 65535 (none only when empty_allowed), then the end, '/', '\', '?'
// or '#'.
bool port_ends_authority(std::string_view url, std::size_t pos, bool empty_allowed) noexcept {
  std::size_t end = pos;
  while (end < url.size() && is_ascii_digit(static_cast<unsigned char>(url[end]))) ++end;
  if ((end == pos && !empty_allowed) || !is_port(url.substr(pos, end - pos))) return false;
  return end == url.size() || byte_roles[static_cast<unsigned char>(url[end])] == ends_authority ||
         url[end] == '\\';
}

}  // namespace

std::optional<std::string_view> url_host(std::string_view url) noexcept {
  std::size_t first = 0;
  std::size_t last = url.size();
  while (first < last) {
    if (static_cast<unsigned char>(url[first]) <= 0x20) {
      ++first;
    } else if (url.compare(first, byte_order_mark.size(), byte_order_mark) == 0) {
      first += byte_order_mark.size();
    } else {
      break;
    }
  }
  while (last > first && static_cast<unsigned char>(url[last - 1]) <= 0x20) --last;
  url = url.substr(first, last - first);
  if (url.empty()) return std::nullopt;

  std::size_t scheme_end = 0;
  if (is_ascii_letter(static_cast<unsigned char>(url[0]))) {
    scheme_end = 1;
    while (scheme_end < url.size() && is_scheme_byte(static_cast<unsigned char>(url[scheme_end]))) {
      ++scheme_end;
    }
  }
  if (scheme_end > 0 && scheme_end < url.size() && url[scheme_end] == ':') {
    const std::size_t rest = scheme_end + 1;
    switch (scheme_kind(url.substr(0, scheme_end))) {
      case SchemeKind::special: {
        std::size_t pos = rest;
        while (pos < url.size() && is_slash(url[pos])) ++pos;
        return authority_host(url, pos, Authority::special);
      }
      case SchemeKind::file:
        return file_host(url, rest);
      case SchemeKind::other: {
        if (url.compare(rest, 2, "//") == 0) return authority_host(url, rest + 2, Authority::other);
        // "example.com:8080/path" and "blog.example:/x": a host and its
        // port, with no scheme. Without digits only a name with a dot is a
        // host: "sc:/x", "javascript:" and "mailto:" are schemes without a
        // host, as browsers read them.
        const std::string_view name = url.substr(0, scheme_end);
        if (port_ends_authority(url, rest, name.find('.') != std::string_view::npos)) {
          return authority_host(url, 0, Authority::bare);
        }
        return std::nullopt;
      }
    }
  }
  if (is_slash(url[0])) {
    if (url.size() < 2 || !is_slash(url[1])) return std::nullopt;
    std::size_t pos = 2;
    while (pos < url.size() && is_slash(url[pos])) ++pos;
    return authority_host(url, pos, Authority::special);
  }
  return authority_host(url, 0, Authority::bare);
}

}  // namespace ravelin
