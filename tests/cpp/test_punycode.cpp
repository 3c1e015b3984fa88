/*
 * Tests the Punycode label codec against published samples, fixed success and failure tables,
 * plain reference codecs and Python's own codec. LabelGenerator feeds the random tests from fixed
 * seeds, and each of its labels holds at least one non-ASCII code point, so encoding one gives an
 * xn-- prefix that the tests can cut off. Expected failures are compared by error name through the
 * outcome helpers. Several tests size their output buffers to the exact room the decoder is
 * promised, so a sanitizer build can catch a write past it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "punycode/backend.hpp"
#include "punycode/encode_few.hpp"
#include "punycode/punycode.hpp"
#include "support/outcome.hpp"
#include "support/punycode_reference.hpp"
#include "support/sizing.hpp"
#include "support/text.hpp"

using namespace ravelin;
using ravelin_test::hex;
using ravelin_test::outcome;
using ravelin_test::punycode_encode_reference;
using ravelin_test::punycode_encode_with_few_values_encoder;
using ravelin_test::punycode_encode_with_sorted_encoder;

namespace {

std::string utf8(std::initializer_list<std::uint32_t> points) {
  return codepoints_to_utf8(CodePoints(points));
}

// Gives the name of the error that encoding raises; the encoded text itself is dropped, so this
// suits labels expected to fail.
std::string encode_outcome(const std::string& label) {
  return outcome([&] { punycode_encode_label_fallback(label); });
}
std::string decode_outcome(const std::string& label) {
  return outcome([&] { punycode_decode_label_fallback(label); });
}

// Random labels of code points from every plane, with ASCII mixed in. A small
// alphabet makes code points repeat, which the encoder groups by value.
class LabelGenerator {
 public:
  explicit LabelGenerator(std::uint64_t seed) : rng_(seed) {}

  // ascii_pool: the ASCII characters a label may hold.
  CodePoints points(std::size_t max_bytes, const std::string& ascii_pool) {
    // The budget is a soft target that spreads label lengths over the whole range; max_bytes is
    // the hard limit.
    const std::size_t budget = pick(1, max_bytes);
    const unsigned ascii_percent = static_cast<unsigned>(pick(0, 100));
    CodePoints alphabet;
    // About one label in four draws its non-ASCII code points from one to six values, which makes
    // repeats common.
    const bool small_alphabet = pick(0, 3) == 0;
    if (small_alphabet) {
      for (std::size_t i = pick(1, 6); i > 0; --i) alphabet.push_back(non_ascii());
    }
    CodePoints out;
    std::size_t bytes = 0;
    bool has_non_ascii = false;
    while (true) {
      std::uint32_t cp;
      if (pick(0, 99) < ascii_percent) {
        // The cast to unsigned char keeps a pool byte of 0x80 or above from becoming a huge value
        // by sign extension.
        cp = static_cast<unsigned char>(ascii_pool[pick(0, ascii_pool.size() - 1)]);
      } else {
        cp = small_alphabet ? alphabet[pick(0, alphabet.size() - 1)] : non_ascii();
      }
      const std::size_t size = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
      // Past the budget the loop goes on until a non-ASCII code point has been added, so a label
      // may exceed the budget but not max_bytes.
      if (bytes + size > budget && has_non_ascii) break;
      if (bytes + size > max_bytes) break;
      out.push_back(cp);
      bytes += size;
      has_non_ascii = has_non_ascii || cp >= 0x80;
    }
    // A label that filled up with ASCII is replaced by a single U+00FC. Callers rely on this: an
    // all-ASCII label would be encoded without the xn-- prefix that they strip or assert.
    if (!has_non_ascii) out.assign(1, 0xFC);
    return out;
  }

  // Picks the UTF-8 length first and the value second: a quarter of the results take two bytes, a
  // quarter three and half four. A uniform draw over all code points would rarely give the short
  // forms.
  std::uint32_t non_ascii() {
    switch (pick(0, 3)) {
      case 0:
        return static_cast<std::uint32_t>(pick(0x80, 0x7FF));
      case 1:
        while (true) {
          const auto cp = static_cast<std::uint32_t>(pick(0x800, 0xFFFF));
          // Surrogates are drawn again, since they have no valid UTF-8 form.
          if (cp < 0xD800 || cp > 0xDFFF) return cp;
        }
      default:
        return static_cast<std::uint32_t>(pick(0x10000, 0x10FFFF));
    }
  }

  // Both ends are included and lo must not exceed hi. Callers pass size() - 1 as hi, so the string
  // or alphabet they index must not be empty.
  std::size_t pick(std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng_);
  }

 private:
  // Every draw advances this state, so adding or reordering a pick changes all the labels that
  // follow it in the test.
  std::mt19937_64 rng_;
};

const std::string kLdh =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";

struct Rfc3492Sample {
  const char* name;
  std::vector<std::uint32_t> points;
  // Held without the xn-- prefix, which the test puts in front.
  const char* punycode;  // as published, case annotations included
};

// RFC 3492 section 7.1. (S) is all ASCII and is tested on its own.
const std::vector<Rfc3492Sample>& rfc3492_samples() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<Rfc3492Sample> samples = {
      {"A Arabic",
       {0x0644, 0x064A, 0x0647, 0x0645, 0x0627, 0x0628, 0x062A, 0x0643, 0x0644, 0x0645, 0x0648,
        0x0634, 0x0639, 0x0631, 0x0628, 0x064A, 0x061F},
       "egbpdaj6bu4bxfgehfvwxn"},
      {"B Chinese simplified",
       {0x4ED6, 0x4EEC, 0x4E3A, 0x4EC0, 0x4E48, 0x4E0D, 0x8BF4, 0x4E2D, 0x6587},
       "ihqwcrb4cv8a8dqg056pqjye"},
      {"C Chinese traditional",
       {0x4ED6, 0x5011, 0x7232, 0x4EC0, 0x9EBD, 0x4E0D, 0x8AAA, 0x4E2D, 0x6587},
       "ihqwctvzc91f659drss3x8bo0yb"},
      {"D Czech",
       {0x50, 0x72, 0x6F, 0x10D, 0x70, 0x72, 0x6F, 0x73, 0x74, 0x11B, 0x6E, 0x65, 0x6D, 0x6C,
        0x75, 0x76, 0xED, 0x10D, 0x65, 0x73, 0x6B, 0x79},
       "Proprostnemluvesky-uyb24dma41a"},
      {"E Hebrew",
       {0x5DC, 0x5DE, 0x5D4, 0x5D4, 0x5DD, 0x5E4, 0x5E9, 0x5D5, 0x5D8, 0x5DC, 0x5D0,
        0x5DE, 0x5D3, 0x5D1, 0x5E8, 0x5D9, 0x5DD, 0x5E2, 0x5D1, 0x5E8, 0x5D9, 0x5EA},
       "4dbcagdahymbxekheh6e0a7fei0b"},
      {"F Hindi",
       {0x92F, 0x939, 0x932, 0x94B, 0x917, 0x939, 0x93F, 0x928, 0x94D, 0x926,
        0x940, 0x915, 0x94D, 0x92F, 0x94B, 0x902, 0x928, 0x939, 0x940, 0x902,
        0x92C, 0x94B, 0x932, 0x938, 0x915, 0x924, 0x947, 0x939, 0x948, 0x902},
       "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
      {"G Japanese",
       {0x306A, 0x305C, 0x307F, 0x3093, 0x306A, 0x65E5, 0x672C, 0x8A9E, 0x3092, 0x8A71,
        0x3057, 0x3066, 0x304F, 0x308C, 0x306A, 0x3044, 0x306E, 0x304B},
       "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
      {"H Korean",
       {0xC138, 0xACC4, 0xC758, 0xBAA8, 0xB4E0, 0xC0AC, 0xB78C, 0xB4E4, 0xC774, 0xD55C,
        0xAD6D, 0xC5B4, 0xB97C, 0xC774, 0xD574, 0xD55C, 0xB2E4, 0xBA74, 0xC5BC, 0xB9C8,
        0xB098, 0xC88B, 0xC744, 0xAE4C},
       "989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c"},
      {"I Russian",
       {0x43F, 0x43E, 0x447, 0x435, 0x43C, 0x443, 0x436, 0x435, 0x43E, 0x43D,
        0x438, 0x43D, 0x435, 0x433, 0x43E, 0x432, 0x43E, 0x440, 0x44F, 0x442,
        0x43F, 0x43E, 0x440, 0x443, 0x441, 0x441, 0x43A, 0x438},
       "b1abfaaepdrnnbgefbaDotcwatmq2g4l"},
      {"J Spanish",
       {0x50, 0x6F, 0x72, 0x71, 0x75, 0xE9, 0x6E, 0x6F, 0x70, 0x75, 0x65, 0x64, 0x65, 0x6E,
        0x73, 0x69, 0x6D, 0x70, 0x6C, 0x65, 0x6D, 0x65, 0x6E, 0x74, 0x65, 0x68, 0x61, 0x62,
        0x6C, 0x61, 0x72, 0x65, 0x6E, 0x45, 0x73, 0x70, 0x61, 0xF1, 0x6F, 0x6C},
       "PorqunopuedensimplementehablarenEspaol-fmd56a"},
      {"K Vietnamese",
       {0x54, 0x1EA1, 0x69, 0x73, 0x61, 0x6F, 0x68, 0x1ECD, 0x6B, 0x68, 0xF4,
        0x6E, 0x67, 0x74, 0x68, 0x1EC3, 0x63, 0x68, 0x1EC9, 0x6E, 0xF3, 0x69,
        0x74, 0x69, 0x1EBF, 0x6E, 0x67, 0x56, 0x69, 0x1EC7, 0x74},
       "TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g"},
      {"L 3nenBgumi", {0x33, 0x5E74, 0x42, 0x7D44, 0x91D1, 0x516B, 0x5148, 0x751F},
       "3B-ww4c5e180e575a65lsy2b"},
      {"M with-SUPER-MONKEYS",
       {0x5B89, 0x5BA4, 0x5948, 0x7F8E, 0x6075, 0x2D, 0x77, 0x69, 0x74, 0x68, 0x2D, 0x53,
        0x55, 0x50, 0x45, 0x52, 0x2D, 0x4D, 0x4F, 0x4E, 0x4B, 0x45, 0x59, 0x53},
       "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
      {"N Hello-Another-Way",
       {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x2D, 0x41, 0x6E, 0x6F, 0x74, 0x68, 0x65, 0x72,
        0x2D, 0x57, 0x61, 0x79, 0x2D, 0x305D, 0x308C, 0x305E, 0x308C, 0x306E, 0x5834,
        0x6240},
       "Hello-Another-Way--fc4qua05auwb3674vfr0b"},
      {"O hitotsu yane", {0x3072, 0x3068, 0x3064, 0x5C4B, 0x6839, 0x306E, 0x4E0B, 0x32},
       "2-u9tlzr9756bt3uc0v"},
      {"P MajiKoi5",
       {0x4D, 0x61, 0x6A, 0x69, 0x3067, 0x4B, 0x6F, 0x69, 0x3059, 0x308B, 0x35, 0x79D2,
        0x524D},
       "MajiKoi5-783gue6qz075azm5e"},
      {"Q pafii de runba",
       {0x30D1, 0x30D5, 0x30A3, 0x30FC, 0x64, 0x65, 0x30EB, 0x30F3, 0x30D0},
       "de-jg4avhby1noc0d"},
      {"R sono supiido de", {0x305D, 0x306E, 0x30B9, 0x30D4, 0x30FC, 0x30C9, 0x3067},
       "d9juau41awczczp"},
  };
  return samples;
}

}  // namespace

TEST(Punycode, Rfc3492SamplesBothWays) {
  for (const Rfc3492Sample& sample : rfc3492_samples()) {
    SCOPED_TRACE(sample.name);
    const std::string unicode = codepoints_to_utf8(sample.points);
    const std::string published = std::string("xn--") + sample.punycode;
    // The encoder writes digits in lower case; basic code points keep theirs.
    std::string expected = published;
    // The digits start after the last hyphen. When a sample has no basic code points that hyphen
    // is the one ending the prefix, so rfind always finds one. In the Russian sample the D becomes
    // d, while the P that opens the Czech sample is a basic code point and stays.
    for (std::size_t i = expected.rfind('-') + 1; i < expected.size(); ++i) {
      const char c = expected[i];
      if (c >= 'A' && c <= 'Z') expected[i] = static_cast<char>(c | 0x20);
    }
    EXPECT_EQ(punycode_encode_label_fallback(unicode), expected);
    EXPECT_EQ(punycode_encode_reference(sample.points), expected);
    EXPECT_EQ(punycode_encode_with_sorted_encoder(sample.points), expected);
    // The published form, with its upper case digits, must decode to the same text as the lower
    // case form.
    EXPECT_EQ(punycode_decode_label_fallback(published), unicode);
    EXPECT_EQ(punycode_decode_label_fallback(expected), unicode);
  }
}

TEST(Punycode, AllAsciiSampleRoundTrips) {
  // RFC 3492 (S): every ASCII code point is basic, so the encoder keeps any
  // of them and the decoder takes them back.
  const std::string sample = "-> $1.00 <-";
  const CodePoints points = utf8_to_codepoints(sample);
  // The prefix, the eleven basic characters and then the closing delimiter, with no digits after
  // it. The label function differs: it returns an all-ASCII label without encoding it.
  EXPECT_EQ(punycode_encode_reference(points), "xn---> $1.00 <--");
  EXPECT_EQ(punycode_encode_with_sorted_encoder(points), "xn---> $1.00 <--");
  EXPECT_EQ(punycode_encode_label_fallback(sample), sample);
  EXPECT_EQ(punycode_decode_label_fallback("xn---> $1.00 <--"), sample);
  EXPECT_EQ(punycode_decode_label_fallback("xn--a_-yka"), "a_\u00FC");
  // The explicit length of 10 counts the four prefix bytes, the two control bytes and "-yka".
  EXPECT_EQ(punycode_decode_label_fallback(std::string("xn--\x01\x7F-yka", 10)),
            "\x01\x7F\u00FC");
}

// Both letters of the prefix match in either case, and nothing needs to follow the second hyphen.
TEST(Punycode, PrefixTest) {
  const struct {
    const char* label;
    bool expected;
  } cases[] = {
      {"xn--", true}, {"XN--abc", true}, {"xN--", true}, {"Xn--a", true},
      {"xn-", false}, {"xn_-a", false},  {"x--a", false}, {"xm--a", false},
      {"", false},    {"xn-a-", false},  {" xn--", false},
  };
  for (const auto& c : cases) EXPECT_EQ(starts_with_xn_prefix(c.label), c.expected) << c.label;
}

TEST(Punycode, EncodeCases) {
  const struct {
    std::string label;
    std::string expected;
  } cases[] = {
      {"b\u00fccher", "xn--bcher-kva"},
      {"B\u00fccher", "xn--Bcher-kva"},
      {"M\u00fcnchen", "xn--Mnchen-3ya"},
      {"\u00fc", "xn--tda"},
      {"fa\u00df", "xn--fa-hia"},
      {"\u65e5\u672c\u8a9e", "xn--wgv71a119e"},
      {"a_\u00fc", "xn--a_-yka"},
      {"\u00fc-", "xn----dha"},
      {"xn--\u00fc", "xn--xn---3ra"},
      {utf8({0x10FFFF}), "xn--dn32g"},
      // All-ASCII labels come back byte for byte, whatever they hold.
      {"ABC", "ABC"},
      {"a.b", "a.b"},
      {"a b", "a b"},
      {"xn--abc", "xn--abc"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(punycode_encode_label_fallback(c.label), c.expected) << hex(c.label);
  }
}

// An empty label is refused before any encoding, and malformed UTF-8 is reported by its kind. ED
// A0 80 would be the surrogate U+D800, and C0 80 is a two-byte form of U+0000.
TEST(Punycode, EncodeFailures) {
  const struct {
    std::string label;
    const char* expected;
  } cases[] = {
      {"", "empty_domain_label"},
      {"\xC3", "truncated_utf8_sequence"},
      {"a\xC3(", "invalid_utf8_continuation"},
      {"\x80", "invalid_utf8_sequence"},
      {"\xC0\x80", "overlong_utf8_sequence"},
      {"\xED\xA0\x80", "invalid_utf8_code_point"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_outcome(c.label), c.expected) << hex(c.label);
}

// The last hyphen splits basic code points from digits. In "xn----dha" the third hyphen is
// therefore a basic character and the fourth the delimiter, while in "xn---tda" the basic part is
// empty. Digits are read in either case, but basic letters keep the case they came in. In the
// longest row each 'a' is a complete delta of 0, so it inserts one more U+0080.
TEST(Punycode, DecodeCases) {
  const struct {
    std::string label;
    std::string expected;
  } cases[] = {
      {"xn--bcher-kva", "b\u00fccher"},
      {"xn--Bcher-kva", "B\u00fccher"},
      {"XN--BCHER-KVA", "B\u00fcCHER"},
      {"Xn--tda", "\u00fc"},
      {"xn--TDA", "\u00fc"},
      {"xn--abc-", "abc"},
      {"xn---tda", "\u00fc"},
      {"xn----dha", "\u00fc-"},
      {"xn--a-b-", "a-b"},
      {"xn--dn32g", utf8({0x10FFFF})},
      {"xn--xn---3ra", "xn--\u00fc"},
      // Without the prefix nothing is checked, not even the length.
      {"ABC", "ABC"},
      {"a_b", "a_b"},
      {"xn-", "xn-"},
      {std::string(2000, 'a'), std::string(2000, 'a')},
      // 1024 bytes, prefix included, is still allowed.
      {"xn--" + std::string(1020, 'a'), codepoints_to_utf8(CodePoints(1020, 0x80))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(punycode_decode_label_fallback(c.label), c.expected) << c.label.substr(0, 40);
  }
}

// Which part a bad byte falls in decides its error: before the last hyphen it is a bad basic code
// point, after it a bad digit. "xn--9" is truncated because 9 stands for 35, which is above any
// threshold and so announces another digit. The length limit applies once the label passes 1024
// bytes with its prefix, as 4 + 1021 does.
TEST(Punycode, DecodeFailures) {
  const struct {
    std::string label;
    const char* expected;
  } cases[] = {
      {"xn--", "invalid_punycode_label"},
      {"xn---", "invalid_punycode_label"},
      {"xn--a\xFF-tda", "invalid_basic_code_point"},
      {"xn--\xC3\xBC-tda", "invalid_basic_code_point"},
      {"xn--a_b", "invalid_punycode_digit"},
      {"xn--ab-c.d", "invalid_punycode_digit"},
      {"xn--\xC3\xBC", "invalid_punycode_digit"},
      {"xn--9", "truncated_punycode_input"},
      {"xn--a-b-c", "truncated_punycode_input"},
      {"xn--bcher-kv9", "truncated_punycode_input"},
      // The weight passes 64 bits.
      {"xn--" + std::string(20, '9'), "punycode_overflow"},
      // n passes 32 bits.
      {"xn--xw902716a", "punycode_overflow"},
      {"xn--ib9b", "decoded_code_point_out_of_range"},   // U+D800
      {"xn--en32g", "decoded_code_point_out_of_range"},  // 0x110000
      {"xn--" + std::string(1021, 'a'), "label_length_limit"},
      {"XN--" + std::string(5000, '-'), "label_length_limit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_outcome(c.label), c.expected) << c.label.substr(0, 40);
  }
}

// Valid labels with bytes changed, cut or added, so that every failure shows
// up at every place: the decoder must give the plain decoder's code points,
// or its error.
TEST(Punycode, DecodeAgreesWithThePlainDecoder) {
  LabelGenerator gen(5150);
  const std::string pool = "aAzZ09-9_.\xC3\x80 kx";
  // Turns either outcome into a string, the decoded text or the error name, so one comparison
  // covers both. Exceptions of other types are not caught and fail the test.
  const auto result = [](auto&& decode) {
    try {
      const CodePoints points = decode();
      return codepoints_to_utf8(points.data(), points.size());
    } catch (const RavelinError& e) {
      return std::string(error_code_name(e.code()));
    }
  };
  for (int round = 0; round < ravelin_test::random_cases(20000); ++round) {
    const CodePoints points = gen.points(round % 10 == 0 ? 300 : 40, kLdh);
    std::string label = punycode_encode_label_fallback(codepoints_to_utf8(points));
    for (std::size_t edits = gen.pick(0, 3); edits > 0 && label.size() > 4; --edits) {
      // Edits start at index 4, so the prefix stays intact and the decoders do not return the
      // label untouched.
      const std::size_t at = gen.pick(4, label.size() - 1);
      switch (gen.pick(0, 3)) {
        case 0: label[at] = pool[gen.pick(0, pool.size() - 1)]; break;
        // A cut at index 4 leaves the bare prefix, which is a failure case of its own.
        case 1: label.resize(at); break;
        // A digit of 9 always continues the current number, so runs of them lead to truncated
        // input or to overflow.
        case 2: label.insert(at, gen.pick(1, 14), '9'); break;
        default: label.insert(at, 1, pool[gen.pick(0, pool.size() - 1)]); break;
      }
    }
    if (!starts_with_xn_prefix(label)) continue;
    const std::string expected =
        result([&] { return ravelin_test::punycode_decode_reference(label); });
    const std::string got = result([&] {
      // One element per byte after the prefix is enough, because each decoded code point uses at
      // least one of those bytes. The vector is then cut to the count the decoder returns.
      CodePoints points(label.size() - 4);
      points.resize(punycode_decode_points(label.data(), label.size(), points.data()));
      return points;
    });
    ASSERT_EQ(got, expected) << label;
  }
}

// The padded decoder moves code points in windows that run past the label
// into the room it is given: labels of the longest length, with the
// insertion anywhere from the front to the end, must decode exactly and stay
// inside output with room for size - 4 + punycode_decode_padding (the
// sanitizer build sees any write past it).
TEST(Punycode, PaddedDecoderStaysInItsRoom) {
  int checked = 0;
  for (std::size_t basic = 40; basic <= 59; ++basic) {
    for (std::size_t at = 0; at <= basic; at += 1) {
      // One code point for each UTF-8 length above one byte, which gives deltas of very different
      // sizes and so a varying number of digits.
      for (const std::uint32_t extra : {0xE9u, 0x4E2Du, 0x1F600u}) {
        CodePoints points(basic, 'a');
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), extra);
        const std::string label = punycode_encode_label_fallback(codepoints_to_utf8(points));
        // 63 bytes is the longest DNS label. With 55 basic letters, the prefix and the delimiter
        // bring the label to 60 bytes, which leaves three for the digits.
        if (label.size() > 63) continue;
        std::vector<std::uint32_t> room(label.size() - 4 + punycode_decode_padding);
        std::size_t count = 0;
        ErrorCode error{};
        ASSERT_TRUE(try_punycode_decode_points_padded(label.data(), label.size(), room.data(),
                                                      count, error))
            << label;
        ASSERT_EQ(CodePoints(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(count)),
                  points)
            << label;
        ++checked;
      }
    }
  }
  // Makes sure the length filter above did not skip nearly everything and leave the test empty.
  EXPECT_GT(checked, 100);
}

TEST(Punycode, RandomLabelsRoundTrip) {
  LabelGenerator gen(20261216);
  // Printable ASCII without letters, digits or '-': basic code points too.
  const std::string others = " !\"#$%&'()*+,./:;<=>?@[\\]^_`{|}~";
  for (int round = 0; round < 3000; ++round) {
    // Even rounds keep to letters, digits and hyphens, and odd rounds add the other printable
    // ASCII characters.
    const bool ldh_only = round % 2 == 0;
    const CodePoints points = gen.points(1024, ldh_only ? kLdh : kLdh + others);
    const std::string label = codepoints_to_utf8(points);
    const std::string encoded = punycode_encode_label_fallback(label);
    ASSERT_FALSE(has_non_ascii(encoded)) << hex(label);
    ASSERT_TRUE(starts_with_xn_prefix(encoded)) << hex(label);
    // Encoding can push a label over the decoder's limit: 1022 ASCII letters and one U+00FC are
    // 1024 bytes of UTF-8, but the encoded form needs 4 + 1022 + 1 bytes before its first digit.
    // The round trip must then fail with the length error.
    if (encoded.size() <= 1024) {
      ASSERT_EQ(punycode_decode_label_fallback(encoded), label) << encoded;
    } else {
      ASSERT_EQ(decode_outcome(encoded), "label_length_limit") << encoded;
    }
  }
}

TEST(Punycode, SortedEncoderAgreesWithTheReference) {
  LabelGenerator gen(7);
  for (int round = 0; round < 1500; ++round) {
    // Some up to 8 KB so that labels with thousands of distinct values take part.
    const std::size_t max_bytes = round % 20 == 0 ? 8192 : 1024;
    const CodePoints points = gen.points(max_bytes, kLdh + "_ .");
    ASSERT_EQ(punycode_encode_with_sorted_encoder(points), punycode_encode_reference(points))
        << hex(codepoints_to_utf8(points));
  }
  // Thousands of non-ASCII code points. Kinds 0 and 1 span a narrow range
  // of values, which a counting sort orders; kinds 2 to 4 spread wider than
  // twice their number, which takes the radix sort: kind 3 with values past
  // 22 bits (a third pass; only these internal entry points can be handed
  // them), kind 4 just past the limit between the two. Kind 5 is long runs
  // of one value, as marks repeated, some of them broken by ASCII.
  for (const int kind : {0, 1, 2, 3, 4, 5}) {
    CodePoints points;
    for (std::size_t i = 0; i < 6000; ++i) {
      if (kind == 5) {
        // The value changes every 400 positions and cycles through three marks, so each value
        // returns in several separate runs. An 'a' at every 997th position breaks some of them.
        points.push_back(i % 997 == 0 ? 'a' : 0x0300 + static_cast<std::uint32_t>(i / 400 % 3));
        continue;
      }
      // Drawn for kinds 0 to 4 but kept by kind 2 alone, which therefore covers ordinary code
      // points from the whole range.
      std::uint32_t cp = gen.non_ascii();
      if (kind == 0) cp = 0x4E00 + static_cast<std::uint32_t>(gen.pick(0, 3));
      if (kind == 1) cp = 0x4E00 + static_cast<std::uint32_t>(gen.pick(0, 300));
      if (kind == 3) cp = static_cast<std::uint32_t>(gen.pick(0x80, 0xFFFFFFFF));
      // Every seventh position is 'a', which leaves 5,142 of the 6,000 for these values. Twice
      // that is 10,284, a little under the 10,401 values drawn from, so changing either number can
      // move this kind to the other sort.
      if (kind == 4) cp = 0x4E00 + static_cast<std::uint32_t>(gen.pick(0, 10400));
      points.push_back(i % 7 == 0 ? 'a' : cp);
    }
    ASSERT_EQ(punycode_encode_with_sorted_encoder(points), punycode_encode_reference(points))
        << kind;
  }
}

// Labels of one to kFewValuesMax values from U+0080 up, short and long, with
// runs of one value and values past the scalar ones (which only these
// internal entry points can be handed), and the first label with one value
// too many, which the encoder refuses to take.
TEST(Punycode, FewValuesEncoderAgreesWithTheReference) {
  using ravelin::punycode_digits::kFewValuesMax;
  LabelGenerator gen(11);
  for (int round = 0; round < 2000; ++round) {
    CodePoints alphabet;
    // The same value may be drawn twice, so the alphabet has at most kFewValuesMax distinct
    // values.
    for (std::size_t i = gen.pick(1, kFewValuesMax); i > 0; --i) {
      alphabet.push_back(round % 10 == 0 ? static_cast<std::uint32_t>(gen.pick(0x80, 0xFFFFFFFF))
                                         : gen.non_ascii());
    }
    // In every seventh round each pick is repeated 2 to 300 times, which makes long runs of one
    // value. The last run may carry the label past its chosen length.
    const std::size_t run = round % 7 == 0 ? gen.pick(2, 300) : 1;
    CodePoints points;
    for (std::size_t length = gen.pick(1, round % 20 == 0 ? 6000 : 200); points.size() < length;) {
      const std::uint32_t cp = gen.pick(0, 3) == 0 ? 'a' : alphabet[gen.pick(0, alphabet.size() - 1)];
      points.insert(points.end(), run, cp);
    }
    // The picks above may all have been 'a', so this guarantees at least one value from the
    // alphabet.
    points.push_back(alphabet.front());
    ASSERT_EQ(punycode_encode_with_few_values_encoder(points), punycode_encode_reference(points))
        << hex(points);
  }
  CodePoints many;
  // The inclusive bound adds kFewValuesMax + 1 distinct values, one more than the encoder takes.
  for (std::uint32_t v = 0; v <= kFewValuesMax; ++v) many.push_back(0x4E00 + v);
  EXPECT_EQ(outcome([&] { punycode_encode_with_few_values_encoder(many); }), "label_length_limit");
}

TEST(Punycode, CodePointFormsMatchTheStringForms) {
  LabelGenerator gen(31);
  for (int round = 0; round < 600; ++round) {
    const CodePoints points = gen.points(round % 50 == 0 ? 4096 : 1024, kLdh);
    const std::string encoded = punycode_encode_label_fallback(codepoints_to_utf8(points));
    // The existing text must survive, because punycode_encode_points appends to the string it is
    // given.
    std::string out = "kept.";
    punycode_encode_points(points.data(), points.size(), out);
    ASSERT_EQ(out, "kept." + encoded);
    // Exactly the room the contract promises, so a sanitizer sees any overrun.
    std::vector<std::uint32_t> decoded(encoded.size() - 4);
    if (encoded.size() > 1024) {
      ASSERT_EQ(outcome([&] {
                  punycode_decode_points(encoded.data(), encoded.size(), decoded.data());
                }),
                "label_length_limit");
      continue;
    }
    // The call writes into the full buffer first, and the resize then trims it to the returned
    // count.
    decoded.resize(punycode_decode_points(encoded.data(), encoded.size(), decoded.data()));
    ASSERT_EQ(decoded, points) << encoded;
  }
  // The code point decoder must report the same error as the string decoder for each kind of bad
  // label.
  for (const std::string label :
       {"xn--", "xn---", "xn--a_b-cd", "xn--a_b", "xn--9", "xn--xw902716a", "xn--ib9b"}) {
    // The extra element keeps the buffer from being empty for "xn--", where size - 4 is 0.
    std::vector<std::uint32_t> room(label.size() - 4 + 1);
    EXPECT_EQ(outcome([&] { punycode_decode_points(label.data(), label.size(), room.data()); }),
              decode_outcome(label))
        << label;
  }
}

TEST(Punycode, AgreesWithPythonCodec) {
  // Only a missing interpreter skips; a codec that fails inside it fails the
  // test below.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed: the comparison with its punycode codec needs it";
  }
  char path[] = "/tmp/ravelin-punycode-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_NE(fd, -1);
  // mkstemp is used to create a uniquely named file; the stream below opens it again by name, so
  // the descriptor is not needed.
  close(fd);

  LabelGenerator gen(99);
  std::vector<std::string> labels;
  std::vector<std::string> encoded;
  {
    // The enclosing block closes the stream, which flushes the rows to disk before Python opens
    // the file.
    std::ofstream file(path);
    for (int round = 0; round < 120; ++round) {
      const std::string label = codepoints_to_utf8(gen.points(1024, kLdh + "_ ."));
      labels.push_back(label);
      encoded.push_back(punycode_encode_label_fallback(label));
      // The encoded part may contain spaces, since the pool has one and basic code points are
      // copied as they are. The script therefore splits each row at the first space alone, which
      // works because the hex text has none.
      file << hex(label) << ' ' << encoded.back().substr(4) << '\n';
    }
  }
  // For each line: Python's encoding of the label, and the label Python
  // decodes from our encoding, both as text it cannot mangle.
  const std::string script =
      "import sys\n"
      "for line in open(sys.argv[1]):\n"
      "    h, enc = line.rstrip('\\n').split(' ', 1)\n"
      "    s = bytes.fromhex(h).decode('utf-8')\n"
      "    print(s.encode('punycode').hex(),\n"
      "          enc.encode('ascii').decode('punycode').encode('utf-8').hex())\n";
  const std::string command = "python3 -c \"$RAVELIN_PY\" " + std::string(path);
  // The script travels in an environment variable, because the shell does not parse quotes or
  // backslashes again in an expanded variable. It must be set before popen, so that the child
  // process inherits it.
  setenv("RAVELIN_PY", script.c_str(), 1);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[65536];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose waits for the child and returns its status, so an exception raised inside the script
  // shows as a nonzero value here.
  const int status = pclose(pipe);
  unsetenv("RAVELIN_PY");
  // Removed before the status is asserted, so a failing script does not leave the file behind.
  std::remove(path);
  ASSERT_EQ(status, 0);

  std::istringstream lines(output);
  std::size_t index = 0;
  std::string python_encoded;
  std::string python_decoded;
  while (lines >> python_encoded >> python_decoded) {
    // Stops the test before an extra output row would index past the labels.
    ASSERT_LT(index, labels.size());
    EXPECT_EQ(hex(encoded[index].substr(4)), python_encoded) << hex(labels[index]);
    EXPECT_EQ(hex(labels[index]), python_decoded) << encoded[index];
    ++index;
  }
  // Rows missing from Python's output would end the loop early without a mismatch; the final count
  // catches that.
  EXPECT_EQ(index, labels.size());
}

TEST(Backend, EveryPreferenceGivesTheBuiltInCodec) {
  for (const BackendPreference preference :
       {BackendPreference::automatic, BackendPreference::libidn2, BackendPreference::fallback}) {
    const LabelBackend backend = select_label_backend(preference);
    // The calls below go through a copy, so a LabelBackend must stay usable when passed by value.
    const LabelBackend copy = backend;
    EXPECT_STREQ(backend.name, "fallback");
    EXPECT_EQ(copy.encode("b\u00fccher"), "xn--bcher-kva");
    EXPECT_EQ(copy.decode("xn--bcher-kva"), "b\u00fccher");
    EXPECT_EQ(outcome([&] { copy.decode("xn--9"); }), "truncated_punycode_input");
  }
  // This codec is the one in use even when libidn2 is asked for by name: the preference is
  // accepted without an error, and the name still reads "fallback".
  EXPECT_FALSE(libidn2_backend_available());
}
