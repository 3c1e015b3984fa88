// Skeletons of UTS #39, for comparing hosts that look alike.
//
// A skeleton is computed from a host's Unicode (ToUnicode) form: NFD, every
// Default_Ignorable_Code_Point removed, every code point replaced by its
// prototype from confusables.txt, NFD again. Two hosts whose skeletons are
// equal are confusable. A skeleton is for comparing, never for display.
#pragma once

#include <cstddef>
#include <string>

#include "host/normalize.hpp"
#include "unicode/versions.hpp"

namespace ravelin {

// The skeleton of text[0, size) under version, written to out (replacing
// what it held). Returns false, leaving out with no meaning, for a version
// outside the registry or text that is not valid UTF-8.
bool text_skeleton(const char* text, std::size_t size, UnicodeVersion version, std::string& out);

// The skeleton of one host's Unicode form, with the caller's buffers: ok
// false with the reason when the host is rejected (exactly as
// host_to_unicode_into rejects it). unicode_is_text is set when the skeleton
// is the text itself (skeleton then holds no meaning), text_is_ascii as
// host_to_unicode_into sets it. unicode is scratch for the Unicode form.
HostOutcome host_skeleton_into(const char* text, std::size_t size,
                               const NormalizeOptions& options, std::string& unicode,
                               std::string& skeleton);

}  // namespace ravelin
