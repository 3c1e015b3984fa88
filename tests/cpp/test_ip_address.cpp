/*
 * Checks the IPv4 and IPv6 parsers, their serialisers and ends_in_a_number, first with fixed
 * tables and then with random addresses. The table tests pass a text through one helper, which
 * parses it and returns either the serialised address or the error's name, so that accepted and
 * refused inputs share one form of row. The random tests go the other way: a fixture draws an
 * address, writes it in one of its many accepted spellings, and the parser must give the same
 * address back. The fixture's generator is its shared state, and each draw moves it on, so adding
 * or reordering draws changes the later cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "host/ip_address.hpp"
#include "support/sizing.hpp"

using namespace ravelin;

namespace {

// The serialised address, or the reason and the part at fault.
std::string ipv4_outcome(std::string_view host) {
  std::uint32_t address = 0;
  // No row expects 99, so a parser that fails without setting the part shows up in the outcome. An
  // excess of parts is no single part's fault and is reported as 0; the other failures count parts
  // from 1.
  std::size_t part = 99;
  const HostError error = parse_ipv4(host, address, part);
  if (error != HostError::none) return std::string(host_error_name(error)) + " " + std::to_string(part);
  std::string out;
  serialize_ipv4(address, out);
  return out;
}

std::string ipv6_outcome(std::string_view inside) {
  Ipv6Address address{};
  const HostError error = parse_ipv6(inside, address);
  // Unlike the IPv4 helper this gives the bare name, since parse_ipv6 reports no position.
  if (error != HostError::none) return host_error_name(error);
  std::string out;
  serialize_ipv6(address, out);
  return out;
}

// The input is a view so that a row can give its length: the "::1" row with a NUL passes 4, where
// a plain literal would be cut at the NUL and read as a valid address.
struct Case {
  std::string_view input;
  std::string_view expected;
};

// A leading "0x" or "0X" means hex, a leading "0" octal, and "0x" with no digits is zero. The last
// part fills all the bytes the earlier ones leave: in 192.11010305 the second part is 0xA80101,
// which gives the bytes 168, 1 and 1.
TEST(Ipv4, EveryFormOfPart) {
  const Case cases[] = {
      {"1.2.3.4", "1.2.3.4"},
      {"1.2.3.4.", "1.2.3.4"},
      {"0", "0.0.0.0"},
      {"0x7f.1", "127.0.0.1"},
      {"0X7F.0.0.1", "127.0.0.1"},
      {"0x7F.0xAb.0.1", "127.171.0.1"},
      {"0177.0.0.01", "127.0.0.1"},
      {"00", "0.0.0.0"},
      {"00000000000001", "0.0.0.1"},
      {"0x00000000000000000000000000000001", "0.0.0.1"},
      {"000000000000000000000000000000377.0.0.0", "255.0.0.0"},
      {"0x", "0.0.0.0"},
      {"0x.0X.0x.0x.", "0.0.0.0"},
      {"192.168.1", "192.168.0.1"},
      {"192.11010305", "192.168.1.1"},
      {"3232235777", "192.168.1.1"},
      {"0xc0a80101", "192.168.1.1"},
      {"030052000401", "192.168.1.1"},
      {"0x7f.0.1", "127.0.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ipv4_outcome(c.input), c.expected) << c.input;
}

// A part before the last may be at most 255, while the last of n parts must be below 256 to the
// power 5 - n: 65535 passes as the third of three and 65536 does not. The part number in the
// outcome tells which place was judged too large.
TEST(Ipv4, EachPlaceAtAndPastItsLimit) {
  const Case cases[] = {
      {"255.255.255.255", "255.255.255.255"},
      {"256.255.255.255", "ipv4_out_of_range_part 1"},
      {"255.256.255.255", "ipv4_out_of_range_part 2"},
      {"255.255.256.255", "ipv4_out_of_range_part 3"},
      {"255.255.255.256", "ipv4_out_of_range_part 4"},
      {"255.255.65535", "255.255.255.255"},
      {"255.255.65536", "ipv4_out_of_range_part 3"},
      {"255.256.1", "ipv4_out_of_range_part 2"},
      {"255.16777215", "255.255.255.255"},
      {"255.16777216", "ipv4_out_of_range_part 2"},
      {"256.1", "ipv4_out_of_range_part 1"},
      {"4294967295", "255.255.255.255"},
      {"4294967296", "ipv4_out_of_range_part 1"},
      {"0xffffffff", "255.255.255.255"},
      {"0x100000000", "ipv4_out_of_range_part 1"},
      {"037777777777", "255.255.255.255"},
      {"040000000000", "ipv4_out_of_range_part 1"},
      {"0xff.0xff.0xff.0xff", "255.255.255.255"},
      {"0x100.0.0.0", "ipv4_out_of_range_part 1"},
      {"0377.0377.0377.0400", "ipv4_out_of_range_part 4"},
      // Far past 64 bits: the value saturates, it does not wrap round.
      {"18446744073709551617", "ipv4_out_of_range_part 1"},
      {"0x10000000000000000", "ipv4_out_of_range_part 1"},
      {"1.0x10000000000000001", "ipv4_out_of_range_part 2"},
      {"99999999999999999999999999999999999999", "ipv4_out_of_range_part 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ipv4_outcome(c.input), c.expected) << c.input;
}

// The rows also fix which failure wins. The number of parts is judged first, so 09.2.3.4.5 is too
// many parts although 09 is no octal number. One final '.' is dropped and no more: "0.." keeps an
// empty second part, and "1.2.3.4.." has five parts.
TEST(Ipv4, Failures) {
  const Case cases[] = {
      {"1.2.3.4.5", "ipv4_too_many_parts 0"},
      {"1.2.3.4..", "ipv4_too_many_parts 0"},
      {"1.2.3.4.5.", "ipv4_too_many_parts 0"},
      {"09.2.3.4.5", "ipv4_too_many_parts 0"},
      {"08", "ipv4_non_numeric_part 1"},
      {"09", "ipv4_non_numeric_part 1"},
      {"1.2.3.09", "ipv4_non_numeric_part 4"},
      {"foo.09", "ipv4_non_numeric_part 1"},
      {"1..2", "ipv4_non_numeric_part 2"},
      {".1", "ipv4_non_numeric_part 1"},
      {"", "ipv4_non_numeric_part 1"},
      {".", "ipv4_non_numeric_part 1"},
      {"0..", "ipv4_non_numeric_part 2"},
      {"0xg", "ipv4_non_numeric_part 1"},
      {"0x0x1", "ipv4_non_numeric_part 1"},
      {"1e3", "ipv4_non_numeric_part 1"},
      {"-1", "ipv4_non_numeric_part 1"},
      {"+1", "ipv4_non_numeric_part 1"},
      {" 1", "ipv4_non_numeric_part 1"},
      {"1.2.3.4 ", "ipv4_non_numeric_part 4"},
      {"1.2.3.\xd9\xa1", "ipv4_non_numeric_part 4"},
      // Every part is read before any is judged too large.
      {"256.09.1", "ipv4_non_numeric_part 2"},
      {"999.1.x", "ipv4_non_numeric_part 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ipv4_outcome(c.input), c.expected) << c.input;
}

TEST(Ipv4, LongPartsInOnePass) {
  // About a million digits: work that grew with the square of the length would make this test
  // plainly slow. The leading zeros must not count towards overflow, whereas the same length of
  // sevens must saturate.
  const std::string zeros(1 << 20, '0');
  EXPECT_EQ(ipv4_outcome(zeros + "1"), "0.0.0.1");
  EXPECT_EQ(ipv4_outcome("0x" + zeros + "7f.1"), "127.0.0.1");
  EXPECT_EQ(ipv4_outcome(std::string(1 << 20, '7')), "ipv4_out_of_range_part 1");
  // 262144 parts, refused for their number alone.
  std::string dots;
  for (int i = 0; i < (1 << 18); ++i) dots += "1.";
  EXPECT_EQ(ipv4_outcome(dots), "ipv4_too_many_parts 0");
}

// Looks at the last label only, after dropping one final '.'. A label of decimal digits counts
// even when it is no valid part: foo.09 is true here, though parse_ipv4 refuses it. After
// 1.2.3.4.. loses one dot the last label is empty, hence false.
TEST(Ipv4, EndsInANumber) {
  const struct {
    std::string_view host;
    bool expected;
  } cases[] = {
      {"1", true},           {"foo.09", true},   {"1.2.3.4.", true},   {"0x", true},
      {"0X", true},          {"foo.0x1F", true}, {"foo.0x.", true},    {"a..1", true},
      {"1.2.3.4.5", true},   {"example.123", true},
      {"09.foo", false},     {".", false},       {"", false},          {"..", false},
      {"0xg", false},        {"foo.0xg", false}, {"1.2.3.4..", false}, {"foo", false},
      {"foo.1a", false},     {"foo.x1", false},  {"foo.-1", false},    {"foo.1 ", false},
      {"1.foo", false},      {"foo.", false},    {"foo.0x1g", false},  {"foo.\xd9\xa1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ends_in_a_number(c.host), c.expected) << c.host;
}

TEST(Ipv6, SerialisedForms) {
  const Case cases[] = {
      {"::", "[::]"},
      {"0:0:0:0:0:0:0:0", "[::]"},
      {"::1", "[::1]"},
      {"0:0::1", "[::1]"},
      {"1::", "[1::]"},
      {"1::8", "[1::8]"},
      {"1:2:3:4:5:6:7:8", "[1:2:3:4:5:6:7:8]"},
      // A single zero piece is not compressed, wherever "::" stood for it.
      {"1:0:3:4:5:6:7:8", "[1:0:3:4:5:6:7:8]"},
      {"1::3:4:5:6:7:8", "[1:0:3:4:5:6:7:8]"},
      {"::2:3:4:5:6:7:8", "[0:2:3:4:5:6:7:8]"},
      {"1:2:3:4:5:6:7::", "[1:2:3:4:5:6:7:0]"},
      // The longest run, the first of equal ones.
      {"1:0:0:4:0:0:0:8", "[1:0:0:4::8]"},
      {"1:0:0:4:0:0:7:8", "[1::4:0:0:7:8]"},
      {"0:0:1:0:0:0:1:0", "[0:0:1::1:0]"},
      {"0:0:1:0:0:1:0:0", "[::1:0:0:1:0:0]"},
      {"1:0:0:0:0:0:0:0", "[1::]"},
      {"0001:00ab:0:0:0:0:0:0", "[1:ab::]"},
      {"ABCD:EF01::", "[abcd:ef01::]"},
      {"2001:DB8::1", "[2001:db8::1]"},
      {"2001:0db8:0000:0000:0000:ff00:0042:8329", "[2001:db8::ff00:42:8329]"},
      {"::127.0.0.1", "[::7f00:1]"},
      {"::ffff:192.168.0.1", "[::ffff:c0a8:1]"},
      {"1:2:3:4:5:6:1.2.3.4", "[1:2:3:4:5:6:102:304]"},
      {"1:2:3:4:5::7.8.9.10", "[1:2:3:4:5:0:708:90a]"},
      {"::0.0.0.0", "[::]"},
      {"::1.2.3.0", "[::102:300]"},
      {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255", "[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ipv6_outcome(c.input), c.expected) << c.input;
}

// "::" must stand for at least one piece, so eight written pieces beside it are too many. An IPv4
// tail takes the room of two pieces, which is why it fails after seven, and nothing may follow it.
// Its parts are plain decimal: a leading zero is refused, not read as octal.
TEST(Ipv6, EveryFailure) {
  const Case cases[] = {
      {":1", "ipv6_invalid_compression"},
      {":", "ipv6_invalid_compression"},
      {":1::", "ipv6_invalid_compression"},
      {"1:2:3:4:5:6:7:8:9", "ipv6_too_many_pieces"},
      {"1:2:3:4:5:6:7:8::", "ipv6_too_many_pieces"},
      {"::1:2:3:4:5:6:7:8", "ipv6_too_many_pieces"},
      {"1::2:3:4:5:6:7:8", "ipv6_too_many_pieces"},
      {"1::2::3", "ipv6_multiple_compression"},
      {":::", "ipv6_multiple_compression"},
      {"::1::", "ipv6_multiple_compression"},
      {"1:", "ipv6_invalid_code_point"},
      {"::1:", "ipv6_invalid_code_point"},
      {"g::", "ipv6_invalid_code_point"},
      {"12345::", "ipv6_invalid_code_point"},
      {"::1 ", "ipv6_invalid_code_point"},
      {"::1]", "ipv6_invalid_code_point"},
      {"::%31", "ipv6_invalid_code_point"},
      {"::0x1", "ipv6_invalid_code_point"},
      {std::string_view("::1\0", 4), "ipv6_invalid_code_point"},
      {"::\xef\xbc\x91", "ipv6_invalid_code_point"},
      {"", "ipv6_too_few_pieces"},
      {"1", "ipv6_too_few_pieces"},
      {"1:2:3:4:5:6:7", "ipv6_too_few_pieces"},
      {"1.2.3.4", "ipv6_too_few_pieces"},
      {"1:2:3:4:5:6:7:1.2.3.4", "ipv4_in_ipv6_too_many_pieces"},
      {"::.1.2.3", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2.3.04", "ipv4_in_ipv6_invalid_code_point"},
      {"::01.2.3.4", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2.3.4.", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2.3.4.5", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2..3", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2.3.", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2.3.a", "ipv4_in_ipv6_invalid_code_point"},
      {"::1.2.3.4x", "ipv4_in_ipv6_invalid_code_point"},
      {"::ffff:1.2.3.4:1", "ipv4_in_ipv6_invalid_code_point"},
      {"::0x1.2.3.4", "ipv6_invalid_code_point"},
      {"::256.0.0.1", "ipv4_in_ipv6_out_of_range_part"},
      {"::1.2.3.256", "ipv4_in_ipv6_out_of_range_part"},
      {"::1.2.3.1000", "ipv4_in_ipv6_out_of_range_part"},
      {"::1.2.3", "ipv4_in_ipv6_too_few_parts"},
      {"::1.2", "ipv4_in_ipv6_too_few_parts"},
  };
  for (const Case& c : cases) EXPECT_EQ(ipv6_outcome(c.input), c.expected) << c.input;
}

// Any address written in any of its accepted forms reads back as itself, and
// its serialised form reads back as itself and is written alike.
class RandomAddresses : public ::testing::Test {
 protected:
  // The seed is fixed so that a failing round can be repeated. GoogleTest builds a new fixture for
  // each test, so both tests start from the same state.
  std::mt19937 random_{20261217};

  // Uniform over 0 to n - 1. n must be at least 1: for 0 the upper bound would wrap to the largest
  // unsigned value.
  unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

  // The digits of value in radix, each letter in either case; "" for 0.
  // (The case is chosen apart from the digit: GCC 12 under
  // -fsanitize=undefined miscompiled (pick() ? lower : upper)[v % radix].)
  std::string digits_of(std::uint64_t value, unsigned radix) {
    std::string digits;
    for (std::uint64_t v = value; v != 0; v /= radix) {
      char digit = "0123456789abcdef"[v % radix];
      if (digit >= 'a' && below(2) != 0) digit = static_cast<char>(digit - 'a' + 'A');
      // The remainders come lowest digit first, so each goes in front of those before it.
      digits.insert(digits.begin(), digit);
    }
    return digits;
  }

  // A part in decimal, hex with any case and leading zeros, or octal.
  std::string ipv4_part(std::uint64_t value) {
    // Decimal gets no leading zeros, since one would turn it into octal. 127 may come out as 127,
    // 0x7F or 0177; zero in hex may be a bare "0x", which the parser must accept.
    const unsigned form = below(3);
    if (form == 0) return std::to_string(value);
    const unsigned radix = form == 1 ? 16 : 8;
    std::string digits = digits_of(value, radix);
    digits.insert(0, below(4), '0');
    return (form == 1 ? (below(2) != 0 ? "0x" : "0X") : "0") + digits;
  }

  std::string ipv4_text(std::uint32_t address) {
    // One to four parts: those before the last hold one byte each from the top, and the last holds
    // the rest. For 0x01020304 in two parts that is 1 and 0x020304, or 131844.
    const unsigned parts = 1 + below(4);
    std::string text;
    for (unsigned i = 0; i + 1 < parts; ++i) {
      text += ipv4_part((address >> (24 - 8 * i)) & 0xFFu) + ".";
    }
    const unsigned last_bits = 32 - 8 * (parts - 1);
    // With a single part the mask would need a shift by 32, which is undefined for a 32-bit
    // unsigned, so the whole address is taken as it is.
    const std::uint64_t last = last_bits == 32 ? address : address & ((1u << last_bits) - 1);
    text += ipv4_part(last);
    if (below(4) == 0) text += ".";
    return text;
  }

  Ipv6Address ipv6_address() {
    Ipv6Address address{};
    for (std::uint16_t& piece : address) {
      // Half the pieces are forced to zero so that runs for "::" are common. The others first draw
      // a width of 1 to 16 bits, which gives short pieces as often as long ones; the bound is at
      // most 65536, so the value fits.
      piece = below(2) != 0 ? 0 : static_cast<std::uint16_t>(below(1u << (1 + below(16))));
    }
    return address;
  }

  std::string hex_piece(std::uint16_t piece) {
    std::string digits = digits_of(piece, 16);
    if (digits.empty()) digits = "0";
    // Pads to at most four digits, the most a piece may have: with two digits below(3) adds none,
    // one or two zeros.
    if (digits.size() < 4) digits.insert(0, below(5 - digits.size()), '0');
    return digits;
  }

  // Any run of zero pieces may be "::"; the last two pieces may be an IPv4
  // tail unless the run reaches into them.
  std::string ipv6_text(const Ipv6Address& address) {
    const bool tail = below(3) == 0;
    const std::size_t hex_pieces = tail ? 6 : 8;
    // A start equal to hex_pieces means no run, as the loop below never reaches it.
    std::size_t run_start = hex_pieces;
    std::size_t run_end = hex_pieces;
    const std::size_t start = below(hex_pieces);
    // The run may begin in the middle of a longer row of zeros, or cover a single zero, forms the
    // serialiser does not write but the parser must take.
    if (below(2) != 0 && address[start] == 0) {
      run_start = start;
      run_end = start;
      while (run_end < hex_pieces && address[run_end] == 0) ++run_end;
    }
    std::string text;
    for (std::size_t i = 0; i < hex_pieces; ++i) {
      if (i == run_start) {
        // After an earlier piece its own ':' is already in the text, so one more completes the
        // "::". Setting i to run_end - 1 lets the loop's increment land on the first piece after
        // the run: with pieces 1 and 2 zero, 1:0:0:4:5:6:7:8 becomes 1::4:5:6:7:8.
        text += i == 0 ? "::" : ":";
        i = run_end - 1;
        continue;
      }
      text += hex_piece(address[i]);
      // The sixth piece needs its ':' when a tail follows. A run that ends there has already
      // written its own.
      if (i + 1 < hex_pieces || tail) text += ":";
    }
    if (tail) {
      text += std::to_string(address[6] >> 8) + "." + std::to_string(address[6] & 0xFF) + "." +
              std::to_string(address[7] >> 8) + "." + std::to_string(address[7] & 0xFF);
    }
    return text;
  }
};

TEST_F(RandomAddresses, Ipv4RoundTrips) {
  for (int round = 0; round < ravelin_test::random_cases(100000); ++round) {
    const std::uint32_t address = static_cast<std::uint32_t>(random_());
    std::string serialised;
    serialize_ipv4(address, serialised);
    ASSERT_TRUE(ends_in_a_number(serialised)) << serialised;
    std::uint32_t again = 0;
    std::size_t part = 0;
    ASSERT_EQ(parse_ipv4(serialised, again, part), HostError::none) << serialised;
    ASSERT_EQ(again, address) << serialised;

    const std::string text = ipv4_text(address);
    ASSERT_TRUE(ends_in_a_number(text)) << text;
    // Cleared so that the first parse's result cannot pass for the second's.
    again = 0;
    ASSERT_EQ(parse_ipv4(text, again, part), HostError::none) << text;
    ASSERT_EQ(again, address) << text << " for " << serialised;
  }
}

TEST_F(RandomAddresses, Ipv6RoundTrips) {
  for (int round = 0; round < ravelin_test::random_cases(100000); ++round) {
    const Ipv6Address address = ipv6_address();
    std::string serialised;
    serialize_ipv6(address, serialised);
    // "[::]" is the shortest form. Stopping here on anything else also keeps the substr below
    // within the string.
    ASSERT_TRUE(serialised.size() >= 4 && serialised.front() == '[' && serialised.back() == ']')
        << serialised;
    const std::string inside = serialised.substr(1, serialised.size() - 2);
    Ipv6Address again{};
    ASSERT_EQ(parse_ipv6(inside, again), HostError::none) << serialised;
    ASSERT_EQ(again, address) << serialised;
    std::string rewritten;
    serialize_ipv6(again, rewritten);
    ASSERT_EQ(rewritten, serialised);

    const std::string text = ipv6_text(address);
    // Filled with ones so that a parser that leaves the pieces under "::" unwritten is caught; an
    // array of zeros would hide it.
    again.fill(0xFFFF);
    ASSERT_EQ(parse_ipv6(text, again), HostError::none) << text;
    ASSERT_EQ(again, address) << text << " for " << serialised;
  }
}

// Both serialisers must overwrite the string, not append: the first call meets a longer text, and
// the second the "[::1]" left by the first.
TEST(Ipv6, SerialisingReplacesWhatTheStringHeld) {
  std::string out = "left over from before, and longer than any address";
  serialize_ipv6(Ipv6Address{0, 0, 0, 0, 0, 0, 0, 1}, out);
  EXPECT_EQ(out, "[::1]");
  serialize_ipv4(0x7F000001u, out);
  EXPECT_EQ(out, "127.0.0.1");
}

}  // namespace
