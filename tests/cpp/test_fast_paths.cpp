// The shortcuts taken for speed must give exactly what the reference pipeline
// (tests/support/host_reference.hpp) and the plain codec forms give.
// Each test runs a shortcut and the path it stands in for on many random and
// adversarial inputs and compares the answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/limits.hpp"
#include "core/utf8.hpp"
#include "core/ascii_host.hpp"
#include "host/normalize.hpp"
#include "support/host_reference.hpp"
#include "punycode/punycode.hpp"
#include "support/punycode_reference.hpp"
#include "support/sizing.hpp"
#include "support/versions.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;

namespace {

constexpr UnicodeVersion v17 = UnicodeVersion::v17_0_0;

// Hosts of every length around the block sizes of the byte scan (8, 16, 64),
// built from the bytes that decide its answers: dots, hyphens, "xn" in both
// cases, capitals, and now and then a byte the scan must refuse.
std::vector<std::string> adversarial_ascii_hosts() {
  std::vector<std::string> hosts = {
      "", ".", "..", "a.", ".a", "a..", "a..b", "xn--a", "Xn--a", "xN--a", "XN--A", "a.xn--b",
      "a.-b", "a.b-", "a.--b", "ab--.c", "ab--c.d", "a.bc--d", "x.n--a", "xn.--a",
      "abcdefghijklmnop", "abcdefghijklmno.", "ABCDEFGHIJKLMNOP.Q", std::string(64, 'a'),
      std::string(63, 'a') + ".", std::string(64, 'a') + ".", std::string(65, 'a'),
      std::string(63, 'a') + ".b", "a." + std::string(62, 'b'), "a." + std::string(63, 'b'),
  };
  std::mt19937 random(20261216);
  const std::string common = "abcxnzXNAZ0129--..";
  const std::string rare = "_ !~\x7F\x01\x80\xC3\xFF";
  for (std::size_t length = 0; length <= 80; ++length) {
    for (int round = 0; round < ravelin_test::random_cases(400); ++round) {
      std::string host;
      while (host.size() < length) {
        const unsigned roll = random() % 100;
        if (roll < 3) {
          host += rare[random() % rare.size()];
        } else if (roll < 8) {
          host += (random() % 2) ? "xn--" : "XN--";
        } else {
          host += common[random() % common.size()];
        }
      }
      host.resize(length);
      // Half the hosts have no capitals, so both answers come up often.
      if (round % 2 == 0) lower_ascii(host.data(), host.size(), &host[0]);
      hosts.push_back(host);
    }
  }
  return hosts;
}

TEST(FastPaths, AsciiVerdictMatchesPipeline) {
  int unchanged = 0;
  int lowered = 0;
  for (const std::string& host : adversarial_ascii_hosts()) {
    for (int flags = 0; flags < 8; ++flags) {
      for (UnicodeVersion version : ravelin_test::every_unicode_version()) {
        const NormalizeOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                       version};
        const AsciiHostVerdict verdict =
            ascii_host_verdict(host.data(), host.size(), ascii_host_rules(options));
        if (verdict == AsciiHostVerdict::other) continue;
        std::string expected = host;
        if (verdict == AsciiHostVerdict::lowered) {
          lower_ascii(host.data(), host.size(), &expected[0]);
          ++lowered;
        } else {
          ++unchanged;
        }
        const NormalizeResult reference = ravelin_test::host_normalize_reference(host, options);
        ASSERT_TRUE(reference.ok) << "host \"" << host << "\", flags " << flags;
        ASSERT_EQ(reference.value, expected) << "host \"" << host << "\", flags " << flags;
        const NormalizeResult whole = host_normalize_one(host, options);
        ASSERT_TRUE(whole.ok);
        ASSERT_EQ(whole.value, expected);
      }
    }
  }
  // The generator must keep reaching both answers, or the test proves little.
  EXPECT_GT(unchanged, ravelin_test::random_cases(20000));
  EXPECT_GT(lowered, ravelin_test::random_cases(20000));
}

// The vector scan must give the scalar scan's answer on every host, refusals
// included. Besides the random hosts, plain names of every length get each
// byte that decides an answer at every position, so that every place where
// the scan's overlapping loads meet is tried: a pair of separators, one
// separator, a capital, a byte that may not stand in a name.
TEST(FastPaths, AsciiVerdictMatchesScalarScan) {
  std::vector<std::string> hosts = adversarial_ascii_hosts();
  const std::vector<std::string> inserts = {"..", ".-", "-.", "--", ".", "-", "Q", "_", "\x80",
                                            "/", ":", "@", "[", "`", "{", ","};
  for (std::size_t length = 1; length <= 80; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += "ab.c-d0z9"[i % 9];
    if (plain.back() == '.' || plain.back() == '-') plain.back() = 'e';
    for (const std::string& insert : inserts) {
      for (std::size_t at = 0; at + insert.size() <= length; ++at) {
        std::string host = plain;
        host.replace(at, insert.size(), insert);
        hosts.push_back(host);
        hosts.push_back(host + ".");
      }
    }
    hosts.push_back(plain);
  }
  for (const std::string& host : hosts) {
    for (int flags = 0; flags < 4; ++flags) {
      const AsciiHostRules rules{(flags & 1) != 0, (flags & 2) != 0};
      ASSERT_EQ(ascii_host_verdict(host.data(), host.size(), rules),
                ascii_host_verdict_scalar(host.data(), host.size(), rules))
          << "host \"" << host << "\", flags " << flags;
    }
  }
}

// Lowering touches exactly the bytes asked for, in place or not, at every
// length around the block sizes, whatever the bytes.
TEST(FastPaths, LowerAsciiMatchesBytewise) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 80; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::string text(length, '\0');
      for (char& c : text) {
        c = static_cast<char>(round % 2 == 0 ? "AZaz@[`{09.-"[random() % 12] : random() % 256);
      }
      std::string expected = text;
      for (char& c : expected) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
      }
      // Guard bytes on both sides must survive.
      std::string out(length + 2, '#');
      lower_ascii(text.data(), length, &out[1]);
      ASSERT_EQ(out, "#" + expected + "#") << "length " << length;
      std::string in_place = text;
      lower_ascii(in_place.data(), length, &in_place[0]);
      ASSERT_EQ(in_place, expected) << "length " << length;
    }
  }
}

// Pieces that each exercise a step of the pipeline: mapping (capitals,
// full-width forms, ignored, disallowed, long mappings, the other full stops),
// NFC (decomposed and reordered marks, Hangul jamo), joiners after viramas
// and between joining letters, right-to-left letters and digits, "xn--"
// labels both valid and broken, and malformed UTF-8.
const std::vector<std::string> pipeline_pieces = {
    "a", "b", "z", "Q", "X", "N", "0", "7", "-", "--", ".", ".", "xn--", "XN--", "_", " ", "!",
    "\xC3\xA9",          // U+00E9
    "e\xCC\x81",         // e U+0301
    "\xCC\x81",          // U+0301 alone
    "\xCC\xA7\xCC\x81",  // U+0327 U+0301
    "\xCC\x81\xCC\xA7",  // U+0301 U+0327
    "\xC3\x9F",          // U+00DF, a deviation
    "\xCF\x82",          // U+03C2
    "\xC2\xAD",          // U+00AD, ignored
    "\xC2\xA0",          // U+00A0, mapped to a space
    "\xE2\x92\x88",     // U+2488, disallowed
    "\xEF\xB7\xBA",     // U+FDFA, a mapping of 18 code points
    "\xE3\x80\x82",     // U+3002
    "\xEF\xBC\x8E",     // U+FF0E
    "\xEF\xBD\xA1",     // U+FF61
    "\xEF\xBC\xA1",     // U+FF21, full-width A
    "\xE1\x84\x80\xE1\x85\xA1",  // Hangul L V
    "\xEA\xB0\x80",     // U+AC00
    "\xE0\xA4\x95",     // U+0915
    "\xE0\xA5\x8D",     // U+094D, virama
    "\xE2\x80\x8C",     // U+200C
    "\xE2\x80\x8D",     // U+200D
    "\xD8\xA8",          // U+0628, dual joining
    "\xD8\xA7",          // U+0627, right joining
    "\xD9\x8B",          // U+064B, transparent
    "\xD7\x90",          // U+05D0
    "\xD9\xA0",          // U+0660
    "\xDB\xB0",          // U+06F0
    "\xE4\xB8\xAD",     // U+4E2D
    "\xF0\x9F\x98\x80",  // U+1F600
    "\xF3\xA0\x84\x80",  // U+E0100, ignored
    "\xF4\x8F\xBF\xBF",  // U+10FFFF
    "\xE0\xB1\x9C",     // U+0C5C, new in 17.0.0
    "\xC3", "\x80", "\xED\xA0\x80", "\xC0\xAF", "\xF8",  // malformed
    "xn--bcher-kva", "xn--fa-hia", "xn--4db", "xn--mgbh0fb", "xn--a-xbb", "xn--0ca",
    "xn--3ba", "xn--abc-", "xn--zz", "xn--bcher-KVA", "xn--ls8h", "xn--1ug", "xn--pgb",
    "xn--0-ggc", "xn--wgv71a119e", "xn--a", "xn--99999999999",
};

std::vector<std::string> pipeline_hosts() {
  std::vector<std::string> hosts = {
      "", ".", "a.", "a..", ".a", "xn--", "xn--.", std::string(64, 'a') + ".b",
      std::string(1100, 'a'), "xn--" + std::string(1100, 'a'),
      "a." + std::string(300, 'b'),
  };
  std::mt19937 random(1729);
  for (int round = 0; round < ravelin_test::random_cases(30000); ++round) {
    std::string host;
    // Now and then a host of thousands of code points, past the stack
    // buffers, so that the scratch kept between calls is filled by one host
    // and then read by the shorter hosts after it.
    const std::size_t most = round % 1000 == 999 ? 3000 : (round % 97 == 0 ? 60 : 8);
    const std::size_t pieces = 1 + random() % most;
    for (std::size_t k = 0; k < pieces; ++k) {
      host += pipeline_pieces[random() % pipeline_pieces.size()];
    }
    hosts.push_back(host);
  }
  return hosts;
}

// Both forms and the reason, from the pipeline writing the ASCII form alone
// and from the one writing both, against the reference; then the two round
// trips between the forms of every accepted host.
TEST(FastPaths, PipelineMatchesReference) {
  int accepted = 0;
  int rejected = 0;
  for (const std::string& host : pipeline_hosts()) {
    for (int flags = 0; flags < 16; ++flags) {
      for (UnicodeVersion version : ravelin_test::every_unicode_version()) {
        const NormalizeOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                       version, (flags & 8) != 0};
        const HostForms reference = ravelin_test::host_forms_reference(host, options);
        const NormalizeResult pipeline = with_unicode_tables(
            version, NormalizeResult{}, [&](auto tables) {
              return host_normalize_pipeline<decltype(tables)>(host.data(), host.size(), options);
            });
        const HostForms forms = with_unicode_tables(version, HostForms{}, [&](auto tables) {
          return host_forms_pipeline<decltype(tables)>(host.data(), host.size(), options);
        });
        const std::string where = "host \"" + host + "\", flags " + std::to_string(flags);
        ASSERT_EQ(pipeline.ok, reference.ok) << where;
        ASSERT_EQ(pipeline.value, reference.ascii) << where;
        ASSERT_EQ(pipeline.error, reference.error) << where;
        ASSERT_EQ(pipeline.error_label, reference.error_label) << where;
        ASSERT_EQ(pipeline.error == HostError::none, pipeline.ok) << where;
        ASSERT_EQ(forms.ok, reference.ok) << where;
        ASSERT_EQ(forms.ascii, reference.ascii) << where;
        ASSERT_EQ(forms.unicode, reference.unicode) << where;
        ASSERT_EQ(forms.error, reference.error) << where;
        ASSERT_EQ(forms.error_label, reference.error_label) << where;
        (reference.ok ? accepted : rejected) += 1;
        if (!reference.ok) continue;

        const NormalizeResult from_unicode = host_normalize_one(reference.unicode, options);
        ASSERT_TRUE(from_unicode.ok) << where;
        ASSERT_EQ(from_unicode.value, reference.ascii) << where;
        // A label longer than the decoder takes has no way back from ASCII.
        if (reference.ascii.size() > max_label_bytes) continue;
        const std::string& ascii = reference.ascii;
        const NormalizeResult from_ascii = host_to_unicode_one(ascii.data(), ascii.size(), options);
        ASSERT_TRUE(from_ascii.ok) << where;
        ASSERT_EQ(from_ascii.value, reference.unicode) << where;
      }
    }
  }
  EXPECT_GT(accepted, ravelin_test::random_cases(50000));
  EXPECT_GT(rejected, ravelin_test::random_cases(50000));
}

// Every label the generator writes as "xn--" must also come back through
// decoding: encode random Unicode hosts, then feed their output back in.
TEST(FastPaths, PipelineMatchesReferenceOnItsOwnOutput) {
  int round_trips = 0;
  for (const std::string& host : pipeline_hosts()) {
    const NormalizeOptions options{false, false, false, v17};
    const NormalizeResult first = ravelin_test::host_normalize_reference(host, options);
    if (!first.ok || first.value.find("xn--") == std::string::npos) continue;
    ++round_trips;
    const NormalizeResult reference = ravelin_test::host_normalize_reference(first.value, options);
    const NormalizeResult pipeline =
        host_normalize_pipeline<u17::Tables>(first.value.data(), first.value.size(),
                                                        options);
    ASSERT_EQ(pipeline.ok, reference.ok) << first.value;
    ASSERT_EQ(pipeline.value, reference.value) << first.value;
  }
  EXPECT_GT(round_trips, ravelin_test::random_cases(2500));
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// "xn--" labels of every shape, most of them decodable: the pipeline
// accepts the exact encoder output only, as the reference does by encoding
// again.
TEST(FastPaths, PipelineJudgesXnLabelsAsReencodingDoes) {
  std::mt19937 random(4242);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789---";
  int accepted = 0;
  int decoded_but_rejected = 0;
  for (int round = 0; round < ravelin_test::random_cases(200000); ++round) {
    std::string body;
    const std::size_t length = 1 + random() % 12;
    for (std::size_t k = 0; k < length; ++k) body += alphabet[random() % alphabet.size()];
    const std::string host = round % 2 ? "xn--" + body + ".com" : "a.xn--" + body;
    const NormalizeOptions options{round % 3 == 0, false, false, v17};
    const NormalizeResult reference = ravelin_test::host_normalize_reference(host, options);
    const NormalizeResult pipeline =
        host_normalize_pipeline<u17::Tables>(host.data(), host.size(), options);
    ASSERT_EQ(pipeline.ok, reference.ok) << host;
    ASSERT_EQ(pipeline.value, reference.value) << host;
    ASSERT_EQ(pipeline.error, reference.error) << host;
    ASSERT_EQ(pipeline.error_label, reference.error_label) << host;
    if (reference.ok) ++accepted;

    // The rule the pipeline and strict domain checks rely on, at the codec:
    // a label that decodes to non-ASCII text encodes back to itself exactly
    // when its digits are lower case and it has no delimiter without basic
    // code points before it.
    const std::string label = "xn--" + (round % 5 == 0 ? upper(body) : body);
    std::string text;
    try {
      text = punycode_decode_label_fallback(label);
    } catch (const std::exception&) {
      continue;
    }
    if (!has_non_ascii(text)) continue;
    const bool same = punycode_encode_label_fallback(text) == label;
    const bool has_upper = label.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
    const bool rule = ace_is_encoder_output(label.data(), label.size());
    // With capitals the rule only sends the label back to the encoder (a
    // capital in the basic part would be kept), which is always safe.
    if (has_upper) {
      ASSERT_FALSE(rule);
    } else {
      ASSERT_EQ(same, rule) << label;
    }
    ++decoded_but_rejected;
  }
  EXPECT_GT(accepted, ravelin_test::random_cases(10000));
  EXPECT_GT(decoded_but_rejected, ravelin_test::random_cases(50000));
}

// The short-label encoder (unchecked 32-bit arithmetic, one pass per value)
// against the reference encoder, and the code point forms of the codec against
// the string forms, on labels around the length where the encoders switch.
TEST(FastPaths, PunycodeOnCodePointsMatchesStringForms) {
  std::mt19937 random(31337);
  const std::uint32_t samples[] = {0x61, 0x2D, 0x39, 0x80, 0xDF, 0x3B1, 0x5D0, 0x627, 0x915,
                                   0x4E2D, 0xAC00, 0xD7FF, 0xE000, 0xFFFD, 0x1F600, 0x10FFFF};
  for (int round = 0; round < 20000; ++round) {
    CodePoints points(1 + random() % 40);
    for (std::uint32_t& cp : points) {
      const unsigned roll = random() % 4;
      if (roll == 0) {
        cp = 'a' + random() % 26;
      } else if (roll == 1) {
        cp = samples[random() % (sizeof samples / sizeof samples[0])];
      } else {
        do {
          cp = 0x80 + random() % (roll == 2 ? 0x800 : 0x10FF80);
        } while (cp >= 0xD800 && cp <= 0xDFFF);
      }
    }
    points[random() % points.size()] = 0xE9;  // at least one to encode
    const std::string encoded = ravelin_test::punycode_encode_reference(points);
    ASSERT_EQ(punycode_encode_label_fallback(codepoints_to_utf8(points)), encoded);
    std::string appended = "a.";
    punycode_encode_points(points.data(), points.size(), appended);
    ASSERT_EQ(appended, "a." + encoded);

    std::vector<std::uint32_t> decoded(encoded.size() - 4);
    decoded.resize(punycode_decode_points(encoded.data(), encoded.size(), decoded.data()));
    ASSERT_EQ(decoded, points) << encoded;
    ASSERT_EQ(punycode_decode_label_fallback(encoded), codepoints_to_utf8(points));
  }
}

// A host the scan calls plain keeps every byte: that holds only while the
// tables call those bytes valid and map A-Z to a-z, in every version.
TEST(FastPaths, AsciiAssumptionsHoldInTheTables) {
  for (UnicodeVersion version : ravelin_test::every_unicode_version()) {
    for (std::uint32_t cp = 0; cp < 0x80; ++cp) {
      const std::uint32_t* mapping = nullptr;
      std::uint32_t length = 0;
      const IdnaStatus status = with_unicode_tables(version, IdnaStatus{}, [&](auto tables) {
        return decltype(tables)::idna_lookup(cp, mapping, length);
      });
      const bool plain = (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') || cp == '-' ||
                         cp == '.';
      if (plain) {
        EXPECT_EQ(status, IdnaStatus::valid) << "U+" << std::hex << cp;
      } else if (cp >= 'A' && cp <= 'Z') {
        ASSERT_EQ(status, IdnaStatus::mapped) << "U+" << std::hex << cp;
        ASSERT_EQ(length, 1u);
        EXPECT_EQ(mapping[0], cp + 0x20);
      }
      // has_right_to_left looks up no bidi class below U+0080.
      const BidiClass bidi = with_unicode_tables(
          version, BidiClass{}, [cp](auto tables) { return decltype(tables)::bidi_class(cp); });
      EXPECT_TRUE(bidi != BidiClass::R && bidi != BidiClass::AL && bidi != BidiClass::AN);
      char byte = static_cast<char>(cp);
      char lowered = 0;
      lower_ascii(&byte, 1, &lowered);
      EXPECT_EQ(static_cast<unsigned char>(lowered),
                (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp);
    }
  }
}

}  // namespace
