// The length limits and the prefix that every subsystem counts by, named once.
#pragma once

#include <cstddef>

namespace ravelin {

// DNS: a label of at most 63 bytes, a name of at most 253 bytes without the
// final dot (255 in wire form).
constexpr std::size_t max_dns_label_bytes = 63;
constexpr std::size_t max_dns_name_bytes = 253;

// The longest label the codec and the domain code accept at all, whatever the
// flags: it bounds the stack buffers a label's code points are decoded into.
constexpr std::size_t max_label_bytes = 1024;

// The ACE prefix that marks a Punycode label ("xn--" in any case on input;
// the encoder writes it in lower case).
constexpr char ace_prefix[] = "xn--";
constexpr std::size_t ace_prefix_length = sizeof(ace_prefix) - 1;

}  // namespace ravelin
