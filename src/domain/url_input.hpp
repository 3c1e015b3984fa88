// Recognises input shaped like a URL rather than a bare domain name, so the
// encode and decode routines can refuse it before any conversion: anything
// holding '/', '?', '#' or '@', or starting with a URI scheme (an ASCII
// letter, then ASCII letters, digits, '+', '-' or '.', then ':'). A host with a
// port ("example.com:8080") has the scheme shape and counts too. Bytes of 0x80
// and above are never letters or digits here. Pure; no allocation.
#pragma once

#include <string_view>

namespace ravelin {

bool looks_like_url_input(std::string_view input) noexcept;

// Whether the name's ASCII form, each label holding non-ASCII bytes written
// as "xn--" and its Punycode, looks like a URL to looks_like_url_input; read
// from the name itself, without encoding it. Encoding keeps a label's ASCII
// bytes in their order and adds only letters, digits and hyphens, so a label
// such as "\u00fc:b" ("xn--:b-wka") or a Unicode host with a port takes on
// the URL shape there. Refusing a name by this test in both directions means
// that what one direction writes, the other reads.
bool ascii_form_looks_like_url(std::string_view name) noexcept;

}  // namespace ravelin
