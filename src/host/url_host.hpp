// The host of one URL as written: the bytes between the scheme's slashes and
// the port or path, not normalised (host/normalize.hpp does that), found
// with RFC 3986's authority syntax read as browsers read what people paste.
//
// - Surrounding C0 controls and spaces (bytes 0x00 to 0x20) are ignored,
//   and so is a byte-order mark (U+FEFF) among the leading ones, which
//   readLines() leaves on the first line of a UTF-8 file. Tabs and newlines
//   inside the URL are not removed: a host that holds one keeps it.
// - The scheme is matched without regard to case. After the special schemes
//   (http, https, ws, wss, ftp) any run of '/' and '\', even none, leads to
//   the authority ("http:example.com", "http:/example.com" and
//   "http:\\example.com" all give "example.com"), and '\' ends it as '/'
//   does. After any other scheme only "//" leads to an authority, which ends
//   at '/', '?' or '#' ('\' is a character like any other there); without
//   "//" ("mailto:x@y", "urn:isbn:1", "data:...") there is none.
// - file: the host is what stands between "//" and the next '/', '\', '?'
//   or '#', taken whole (file URLs have no userinfo or port). An empty host
//   ("file:///etc/hosts") and a drive letter ("file://C:/x") are none;
//   "localhost" is kept as written.
// - No scheme: input starting with two or more slashes ('/' or '\') is
//   scheme-relative ("//cdn.example/x.js"); any other is read as a web
//   address ("example.com/path", "user@example.com"). A leading
//   "name:digits" followed by the end, '/', '\', '?' or '#' is a host and a
//   port, not a scheme, when the digits make a port: "example.com:8080/path"
//   gives "example.com", "tel:5551234" has no host. With no digits, the
//   port is empty, and the name is a host when it holds a dot
//   ("blog.example:/x" gives "blog.example", as "http://blog.example:/x"
//   does) and a scheme when it does not ("sc:/x", "javascript:"). A single
//   leading slash is a path: none.
// - A scheme is never a host. Read without a scheme, a would-be host followed
//   by ':' and two slashes of either kind is text before a scheme ("Visit
//   https://x.example", "<https://x.example>", "\"http://x.example\""): none.
//   A name with a dot followed by "//" is a scheme with an authority, as
//   any other scheme ("x.example://y" gives "y").
// - In the authority, everything up to its last '@' is userinfo and goes;
//   what follows the first ':' outside square brackets is the port and goes.
//   A port is digits worth at most 65535, or nothing; an authority with any
//   other port has no host, as browsers reject it ("http://example.com:abc/",
//   and "2001:db8::1", an IPv6 address without its brackets). An IPv6
//   literal keeps its brackets ("[::1]").
// - An empty host is none ("http://", "http://user@:80/").
//
// Percent escapes, case and non-ASCII text are left as written. Pure, no
// allocation, linear in the input's length.
#pragma once

#include <optional>
#include <string_view>

namespace ravelin {

// The host as a view into url, or nullopt where the URL has none.
std::optional<std::string_view> url_host(std::string_view url) noexcept;

}  // namespace ravelin
