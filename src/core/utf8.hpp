// Strict UTF-8 conversion: the one decoder and encoder of the library.
//
// Decoding rejects every malformed form (stray continuation bytes, truncation,
// bad continuations, overlongs, surrogates, values past U+10FFFF) with its own
// ErrorCode, reporting the first failure in byte order and never a partial
// result. Encoding accepts surrogates (the Punycode decoder and NFC may hand
// them over) and rejects only values past U+10FFFF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelin {

using CodePoints = std::vector<std::uint32_t>;

CodePoints utf8_to_codepoints(const std::string& bytes);
std::string codepoints_to_utf8(const CodePoints& points);

// Appends the UTF-8 form of one code point (at most U+10FFFF) to out.
void append_utf8(std::string& out, std::uint32_t cp);

bool has_non_ascii(const std::string& bytes) noexcept;

}  // namespace ravelin
