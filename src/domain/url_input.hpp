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

}  // namespace ravelin
