/*
 * Checks NFC normalization against hand-written cases, a slow model and the Unicode conformance
 * files. The typed tests run once for each set of version tables and pass those tables to nfc or
 * nfc_into, while Hangul arithmetic and mark ordering are tested without them. The ordering test
 * packs a made-up combining class into the low byte of each value, so it needs no Unicode data.
 * The conformance test reads its cases from the RAVELIN_UNICODE_DATA folder and skips when the
 * file cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "support/text.hpp"
#include "support/typed_versions.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;
using ravelin_test::hex;

namespace {

template <class Tables>
class Nfc : public ::testing::Test {};

TYPED_TEST_SUITE(Nfc, ravelin_test::EveryVersion, ravelin_test::VersionName);

TYPED_TEST(Nfc, EdgeCases) {
  using Tables = TypeParam;
  struct Case {
    CodePoints input;
    CodePoints expected;
  };
  // One row traced: 1E0A 0323 decomposes to 44 0307 0323, sorts to 44 0323 0307 because class 220
  // goes before 230, and recomposes to 1E0C 0307. Values that are not scalar values, such as D800
  // or 110000, must pass through unchanged and keep the marks after them from composing with an
  // earlier letter.
  const Case cases[] = {
      {{}, {}},
      {{0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}},
      {{0x00C5}, {0x00C5}},
      {{0xAC01}, {0xAC01}},
      {{0x212B}, {0x00C5}},
      {{0x0958}, {0x0915, 0x093C}},  // excluded from composition
      {{0x0344}, {0x0308, 0x0301}},
      // The cedilla (202) sorts before the acute (230) and does not compose;
      // the acute composes past it.
      {{0x61, 0x0301, 0x0327}, {0x00E1, 0x0327}},
      {{0x41, 0x0316, 0x0301}, {0x00C1, 0x0316}},
      {{0x41, 0x0301, 0x0301}, {0x00C1, 0x0301}},
      // Two marks of equal class: the second is blocked by the first.
      {{0x41, 0x0308, 0x0301}, {0x00C4, 0x0301}},
      // A starter between blocks composition.
      {{0x41, 0x62, 0x0301}, {0x41, 0x62, 0x0301}},
      {{0x0301, 0x41}, {0x0301, 0x41}},
      {{0x0301, 0x41, 0x0301}, {0x0301, 0x00C1}},
      {{0x0301, 0x0316}, {0x0316, 0x0301}},  // leading marks are still ordered
      {{0x1100, 0x1161, 0x11A8}, {0xAC01}},
      {{0xAC00, 0x11A8}, {0xAC01}},
      {{0xAC00, 0x11A7}, {0xAC00, 0x11A7}},
      {{0x1100, 0x1176}, {0x1100, 0x1176}},
      {{0xAC01, 0x11A8}, {0xAC01, 0x11A8}},  // already has a trailing consonant
      {{0xD4DB}, {0xD4DB}},
      {{0x1112, 0x1175, 0x11C2}, {0xD7A3}},
      {{0x41, 0x110000, 0x0301}, {0x41, 0x110000, 0x0301}},
      {{0x41, 0xD800, 0x0301}, {0x41, 0xD800, 0x0301}},
      {{0xFFFFFFFF, 0x0301}, {0xFFFFFFFF, 0x0301}},
      {{0x1E0A, 0x0323}, {0x1E0C, 0x0307}},
      {{0x1F82}, {0x1F82}},
      {{0x03B1, 0x0345, 0x0313, 0x0300}, {0x1F82}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(nfc<Tables>(c.input)), hex(c.expected)) << "input " << hex(c.input);
  }
}

TEST(HangulCompose, Arithmetic) {
  struct Case {
    std::uint32_t first, second, expected;
  };
  // An expected 0 means the pair does not compose. For 1112 + 1175 the indices are 18 and 20, so
  // the result is AC00 + (18 * 21 + 20) * 28 = D788. Adding 11C2, trailing index 27, gives D7A3,
  // the last syllable. 11A7 and 11C3 lie just outside the trailing consonants, and AC01 already
  // has one.
  const Case cases[] = {
      {0x1100, 0x1161, 0xAC00}, {0x1112, 0x1175, 0xD788}, {0x1100, 0x1176, 0},
      {0x1113, 0x1161, 0},      {0x1100, 0x1160, 0},      {0xAC00, 0x11A8, 0xAC01},
      {0xAC00, 0x11C2, 0xAC1B}, {0xAC00, 0x11A7, 0},      {0xAC00, 0x11C3, 0},
      {0xAC01, 0x11A8, 0},      {0xD788, 0x11C2, 0xD7A3}, {0xD7A4, 0x11A8, 0},
      {0xABFF, 0x11A8, 0},      {0x41, 0x0301, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hangul_compose(c.first, c.second), c.expected)
        << std::hex << c.first << " + " << c.second;
  }
}

// The fast ordering must give exactly what plain insertion gives.
void insertion_order(std::vector<std::uint32_t>& points) {
  auto class_of = [](std::uint32_t cp) { return static_cast<std::uint8_t>(cp & 0xFF); };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::uint32_t x = points[i];
    const std::uint8_t cx = class_of(x);
    // A class of 0 stays where it is. It also stops later marks, since the loop below moves past
    // strictly greater classes and 0 is never greater than cx.
    if (cx == 0) continue;
    std::size_t j = i;
    // The strict comparison keeps equal classes in their input order; with >= they would swap.
    while (j > 0 && class_of(points[j - 1]) > cx) {
      points[j] = points[j - 1];
      --j;
    }
    points[j] = x;
  }
}

TEST(CanonicalOrder, MatchesInsertionOnRandomRuns) {
  std::mt19937 random(20261216);
  ScratchBlock<std::uint32_t> scratch;
  // The low byte plays the class, the rest tells equal classes apart so that
  // a broken stability shows.
  auto class_of = [](std::uint32_t cp) { return static_cast<std::uint8_t>(cp & 0xFF); };
  for (int round = 0; round < 3000; ++round) {
    // Every tenth round may reach 399 values, the others 79, and a size of 0 can occur.
    const std::size_t size = random() % (round % 10 == 0 ? 400 : 80);
    const unsigned class_span = 1 + random() % (round % 3 == 0 ? 4 : 255);
    // Odds of 0 give a run with no starters, and odds of 1 make every value a starter, so both
    // extremes take part.
    const unsigned starter_odds = random() % 40;
    std::vector<std::uint32_t> points(size);
    for (std::size_t i = 0; i < size; ++i) {
      const bool starter = starter_odds != 0 && random() % starter_odds == 0;
      const std::uint32_t cls = starter ? 0 : 1 + random() % class_span;
      // The class is at most 255 and so fits the low byte, while the index above it makes each
      // value unique.
      points[i] = (static_cast<std::uint32_t>(i) << 8) | cls;
    }
    std::vector<std::uint32_t> expected = points;
    insertion_order(expected);
    // The scratch block is shared by all rounds, so a short run can follow a longer one that left
    // its contents there.
    nfc_detail::canonical_order(points.data(), points.size(), class_of, scratch);
    ASSERT_EQ(points, expected) << "round " << round << ", size " << size;
  }
}

TYPED_TEST(Nfc, LongRunOfMarks) {
  using Tables = TypeParam;
  // a, then 100,000 marks alternating between classes 230 and 220: the 220s
  // sort first, the first acute composes with the a past them.
  const std::size_t marks = 100000;
  CodePoints input{0x61};
  // Plain insertion would carry each 0316 back over all the acutes before it, about 50,000 *
  // 50,000 / 2 = 1.25 billion moves, so a quadratic ordering shows here as a very slow test.
  for (std::size_t i = 0; i < marks; ++i) input.push_back(i % 2 ? 0x0316 : 0x0301);
  input.push_back(0x62);
  CodePoints expected{0x00E1};
  expected.insert(expected.end(), marks / 2, 0x0316);
  expected.insert(expected.end(), marks / 2 - 1, 0x0301);
  expected.push_back(0x62);
  EXPECT_TRUE(nfc<Tables>(input) == expected);
}

// Reads hexadecimal code points separated by spaces. An empty field gives an empty sequence, and
// an item that does not start as a number makes std::stoul throw.
CodePoints parse_field(const std::string& field) {
  CodePoints out;
  std::istringstream in(field);
  std::string item;
  while (in >> item) out.push_back(static_cast<std::uint32_t>(std::stoul(item, nullptr, 16)));
  return out;
}

// Decomposition can pass twice the input's length (U+1F82 gives four code
// points, a Hangul syllable three); the buffers then grow, and a second call
// reuses them.
TYPED_TEST(Nfc, IntoGrowsPastTwiceItsInput) {
  using Tables = TypeParam;
  ScratchBlock<std::uint32_t> out;
  ScratchBlock<std::uint32_t> order;
  const CodePoints greek(300, 0x1F82);
  const CodePoints hangul(300, 0xAC01);
  // The first input needs 1,200 decomposed code points and the second 900, so the later rounds run
  // in buffers that already have room.
  for (const CodePoints& input : {greek, hangul, greek}) {
    const std::size_t size = nfc_into<Tables>(input.data(), input.size(), out, order);
    EXPECT_EQ(CodePoints(out.data.get(), out.data.get() + size), input) << hex(input);
    EXPECT_GE(out.capacity, 2 * input.size());
  }
}

TYPED_TEST(Nfc, Conformance) {
  using Tables = TypeParam;
  const std::string path =
      std::string(RAVELIN_UNICODE_DATA) + "/" + Tables::version() + "/NormalizationTest.txt";
  std::ifstream file(path);
  if (!file) GTEST_SKIP() << "no conformance data at " << path;

  std::vector<bool> in_part1(0x110000, false);
  std::string line;
  int line_number = 0;
  int part = -1;
  int cases = 0;
  int failures = 0;
  // Counts every mismatch but reports the first 50 in detail, so a broken table does not flood the
  // output.
  auto check = [&](const CodePoints& expected, const CodePoints& source, const char* what) {
    const CodePoints got = nfc<Tables>(source);
    if (got != expected && ++failures <= 50) {
      ADD_FAILURE() << "line " << line_number << ": NFC(" << what << ") = " << hex(got)
                    << ", expected " << hex(expected);
    }
  };
  while (std::getline(file, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '@') {
      // Skips the five characters of "@Part"; std::stoi then stops at the first character that is
      // not a digit.
      part = std::stoi(line.substr(5));
      continue;
    }
    std::vector<CodePoints> c;
    std::size_t start = 0;
    for (int k = 0; k < 5; ++k) {
      const std::size_t end = line.find(';', start);
      ASSERT_NE(end, std::string::npos) << "line " << line_number << " is malformed";
      c.push_back(parse_field(line.substr(start, end - start)));
      start = end + 1;
    }
    ++cases;
    // c[0] to c[4] hold columns c1 to c5. The first three must normalize to c2 and the last two to
    // c4.
    check(c[1], c[0], "c1");
    check(c[1], c[1], "c2");
    check(c[1], c[2], "c3");
    check(c[3], c[3], "c4");
    check(c[3], c[4], "c5");
    if (part == 1 && c[0].size() == 1) in_part1[c[0][0]] = true;
  }
  // Keeps a truncated or nearly empty data file from passing.
  EXPECT_GT(cases, 10000);
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    // A code point that is not a single-character source in part 1 must be its own NFC, so the
    // file also tests what it leaves out.
    if (in_part1[cp]) continue;
    const CodePoints single{cp};
    line_number = 0;
    const CodePoints got = nfc<Tables>(single);
    if (got != single && ++failures <= 50) {
      ADD_FAILURE() << "U+" << std::hex << cp << " is not listed in @Part1 but NFC changes it to "
                    << hex(got);
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
