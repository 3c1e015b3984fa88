// The text of the built-in suffix list and where it came from, compiled in
// from the unit that tools/public_suffix_list/generate.py writes
// (psl/generated/public_suffix_list.cpp). The text is the list's rule lines
// and section markers, without its comments, cut at line ends into chunks
// that stay below the length a compiler must accept for one literal.
#pragma once

#include <cstddef>

namespace ravelin::builtin_suffix_list {

extern const char* const chunks[];
extern const std::size_t chunk_count;
extern const std::size_t text_size;  // the chunks' total length

extern const char commit[];
extern const char date[];
extern const char sha256[];  // of public_suffix_list.dat, in lower-case hex

}  // namespace ravelin::builtin_suffix_list
