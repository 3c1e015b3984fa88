// Percent escapes in a URL's host, decoded as browsers decode them before
// the host is read as UTF-8: "%" and two hex digits (either case) is that
// byte; a "%" not followed by two hex digits stays as it is (and is then
// refused as a forbidden code point).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/ascii.hpp"

namespace ravelin {

// Writes text with its escapes decoded into out, replacing what it held.
// The bytes made need not be UTF-8: the caller's reading judges them.
inline void percent_decode(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = ascii_hex_value(static_cast<unsigned char>(text[i + 1]));
      const int low = ascii_hex_value(static_cast<unsigned char>(text[i + 2]));
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
}

}  // namespace ravelin
