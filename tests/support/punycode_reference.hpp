// Encoders and a decoder that production does not run, for tests and fuzz checks to hold
// the codec's encoders to.
#pragma once

#include <string>

#include "core/utf8.hpp"

namespace ravelin_test {

// The plain encoder: one pass over the label per distinct code point value,
// as RFC 3492 lays it out. Takes any 32-bit values, at least one of them 0x80
// or above, and returns "xn--" followed by the Punycode form.
std::string punycode_encode_reference(const ravelin::CodePoints& points);

// The long-label (sorted) encoder on any label, short ones included, which
// production hands to the short-label encoder. Same contract as above, for
// labels of fewer than 2^32 code points.
std::string punycode_encode_with_sorted_encoder(const ravelin::CodePoints& points);

// The encoder for labels of few values on any label whose code points from
// 0x80 up take at most kFewValuesMax values, short ones included. Same
// contract as above.
std::string punycode_encode_with_few_values_encoder(const ravelin::CodePoints& points);

// The plain decoder, for labels that start with the prefix: the code points,
// or the RavelinError the production decoder throws for the same label.
ravelin::CodePoints punycode_decode_reference(const std::string& label);

}  // namespace ravelin_test
