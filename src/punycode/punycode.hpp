// The Punycode label codec (RFC 3492 with the "xn--" prefix), one label at a
// time. It knows nothing of dots, DNS lengths or case folding. Its two
// stages have headers of their own, included here: punycode/encode.hpp and
// punycode/decode.hpp. Every failure throws RavelinError; nothing partial is
// returned.
#pragma once

#include <string_view>

#include "punycode/decode.hpp"
#include "punycode/encode.hpp"

namespace ravelin {

// At least four bytes: 'x' or 'X', 'n' or 'N', '-', '-'.
bool starts_with_xn_prefix(std::string_view label) noexcept;

}  // namespace ravelin
