// IP addresses in URL hosts, read and written as browsers do (the URL
// Standard's IPv4 and IPv6 parsers and serialisers).
//
// IPv4: a host whose ASCII form "ends in a number" (its last label, a single
// trailing empty one aside, is all ASCII digits or "0x"/"0X" and hex digits)
// must be an IPv4 address: one to four parts separated by '.', one trailing
// empty part allowed, each decimal, "0x"/"0X" hex or "0"-prefixed octal;
// every part but the last at most 255, the last less than 256^(5 - parts).
// "0x7f.1" is 127.0.0.1, "1.2.3.4.5" and "foo.09" are failures.
//
// IPv6: the text between '[' and ']': eight 16-bit pieces of one to four hex
// digits, one "::" standing for a run of zero pieces, and an IPv4 tail of
// four decimal parts (no leading zeros) in place of the last two. Written in
// lower case, without leading zeros, with the first longest run of two or
// more zero pieces as "::", in brackets: "[0:0::1]" is "[::1]",
// "[::127.0.0.1]" is "[::7f00:1]".
//
// Pure, allocation-free but for the caller's string, linear in the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_error.hpp"

namespace ravelin {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Whether host (an ASCII host, the result of domain to ASCII) ends in a
// number, and so must parse as an IPv4 address.
bool ends_in_a_number(std::string_view host) noexcept;

// Parses host as an IPv4 address into address. On failure returns the
// reason (ipv4_too_many_parts, ipv4_non_numeric_part,
// ipv4_out_of_range_part) and sets part to the 1-based index of the part at
// fault (0 for too many parts); returns HostError::none on success.
HostError parse_ipv4(std::string_view host, std::uint32_t& address, std::size_t& part) noexcept;

// Parses inside, the text between the brackets, as an IPv6 address. Returns
// HostError::none or one of the ipv6_* and ipv4_in_ipv6_* reasons.
HostError parse_ipv6(std::string_view inside, Ipv6Address& address) noexcept;

// Writes the serialised form into out, replacing what it held: four decimal
// bytes, or the bracketed IPv6 form.
void serialize_ipv4(std::uint32_t address, std::string& out);
void serialize_ipv6(const Ipv6Address& address, std::string& out);

}  // namespace ravelin
