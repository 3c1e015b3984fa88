/*
 * Checks the Unicode lookup tables in two ways, first on chosen examples and then on each code
 * point against the data files. The typed suites pass a version's tables as the type T, so one
 * test body runs for each type in EveryVersion. For the second way, readers written here fill
 * Expected and ExpectedSecurity from the files, and the check functions compare them with the
 * lookups and report through Mismatches. The files lie under RAVELIN_UNICODE_DATA in a folder
 * named after the version; a check is skipped when the file it probes for is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/text.hpp"
#include "support/typed_versions.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;
using ravelin_test::hex;

namespace {

using Seq = std::vector<std::uint32_t>;

// Copies a decomposition into a vector so that it can be compared and printed. It also holds the
// lookup to its contract: a length of 0 comes with a null pointer. The odd starting length shows a
// lookup that forgets to write it.
template <class T>
Seq decomposition_of(std::uint32_t cp) {
  std::uint32_t length = 12345;
  const std::uint32_t* first = T::canonical_decomposition(cp, length);
  if (length == 0) {
    EXPECT_EQ(first, nullptr) << hex(cp);
    return {};
  }
  return Seq(first, first + length);
}

// The same for the IDNA lookup. mapping starts at the address of a real object, so a lookup that
// reports length 0 without resetting the pointer fails the check for null.
template <class T>
std::pair<IdnaStatus, Seq> idna_of(std::uint32_t cp) {
  static const std::uint32_t sentinel = 0;
  const std::uint32_t* mapping = &sentinel;
  std::uint32_t length = 12345;
  const IdnaStatus status = T::idna_lookup(cp, mapping, length);
  if (length == 0) {
    EXPECT_EQ(mapping, nullptr) << hex(cp);
    return {status, {}};
  }
  return {status, Seq(mapping, mapping + length)};
}

// ---------------------------------------------------------------------------
// Examples that hold under every version, or from the version that
// introduced them on.

using ravelin_test::EveryVersion;
using ravelin_test::tables_since;
using ravelin_test::VersionName;

// Holds no state; it exists so that the suite can be instantiated once per type of EveryVersion,
// with names given by VersionName.
template <class T>
class TablesExamples : public ::testing::Test {};
TYPED_TEST_SUITE(TablesExamples, EveryVersion, VersionName);

// Class and mark are separate properties, and several cases have one without the other: U+0488 and
// U+0903 are marks of class 0. Other cases sit on either side of a run of marks, on a surrogate,
// and past the last code point.
TYPED_TEST(TablesExamples, CombiningClassAndMarks) {
  using T = TypeParam;
  const struct {
    std::uint32_t cp;
    int combining_class;
    bool mark;
  } cases[] = {
      {0x0041, 0, false},   {0x02FF, 0, false},   {0x0300, 230, true},  {0x0301, 230, true},
      {0x0334, 1, true},    {0x0345, 240, true},  {0x036F, 230, true},  {0x0370, 0, false},
      {0x0483, 230, true},  {0x0488, 0, true},    {0x0489, 0, true},    {0x0903, 0, true},
      {0x094D, 9, true},    {0x1E94A, 7, true},   {0x1E960, 0, false},  {0xE0100, 0, true},
      {0xE01EF, 0, true},   {0xE01F0, 0, false},  {0xD800, 0, false},   {0x110000, 0, false},
      {0xFFFFFFFF, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::combining_class(c.cp), c.combining_class) << hex(c.cp);
    EXPECT_EQ(T::is_combining_mark(c.cp), c.mark) << hex(c.cp);
  }
}

// The table holds full decompositions, not single steps: U+1F82 gives four code points, and U+212B
// goes through U+00C5 to A and the ring. Hangul syllables give nothing here.
TYPED_TEST(TablesExamples, CanonicalDecomposition) {
  using T = TypeParam;
  const std::pair<std::uint32_t, Seq> cases[] = {
      {0x00BF, {}},
      {0x00C0, {0x0041, 0x0300}},
      {0x00C5, {0x0041, 0x030A}},
      {0x212B, {0x0041, 0x030A}},
      {0x0344, {0x0308, 0x0301}},
      {0x0958, {0x0915, 0x093C}},
      {0x1F82, {0x03B1, 0x0313, 0x0300, 0x0345}},
      {0xAC00, {}},
      {0xD7A3, {}},
      {0x2FA1D, {0x2A600}},
      {0x2FA1E, {}},
      {0x110000, {}},
      {0xFFFFFFFF, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(decomposition_of<T>(c.first), c.second) << hex(c.first);
}

// 0 means that the pair does not compose. U+0308 U+0301 and U+0915 U+093C are the decompositions
// of U+0344 and U+0958, but those are excluded from composition, so decomposing and composing are
// not inverses. Hangul pairs give 0 as well.
TYPED_TEST(TablesExamples, CanonicalCompose) {
  using T = TypeParam;
  // Before since the characters are unassigned and compose to nothing.
  const struct {
    std::uint32_t first, second, composite;
    const char* since = "";
  } cases[] = {
      {0x0041, 0x0300, 0x00C0},   {0x0300, 0x0041, 0},        {0x0041, 0x030A, 0x00C5},
      {0x003C, 0x0338, 0x226E},   {0x00C5, 0x0301, 0x01FA},
      {0x16D63, 0x16D67, 0x16D69, "16.0.0"},  {0x16D69, 0x16D67, 0x16D6A, "16.0.0"},
      {0x0308, 0x0301, 0},        {0x0915, 0x093C, 0},
      {0x1100, 0x1161, 0},        {0xAC00, 0x11A8, 0},        {0x0041, 0x0041, 0},
      {0x0041, 0x02FF, 0},        {0x0041, 0x16D68, 0},       {0x003B, 0x0338, 0},
      {0x0041, 0xFFFFFFFF, 0},    {0xFFFFFFFF, 0x0301, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::canonical_compose(c.first, c.second), tables_since<T>(c.since) ? c.composite : 0)
        << hex(c.first) << " " << hex(c.second);
  }
}

// Maybe marks a character that can combine with one before it, No one that cannot stand in NFC
// text. Code points without an entry answer Yes, as U+2FA1E does just after the last No.
TYPED_TEST(TablesExamples, NfcQuickCheck) {
  using T = TypeParam;
  const std::pair<std::uint32_t, QuickCheck> cases[] = {
      {0x0041, QuickCheck::Yes},  {0x02FF, QuickCheck::Yes},   {0x0300, QuickCheck::Maybe},
      {0x0301, QuickCheck::Maybe}, {0x0345, QuickCheck::Maybe}, {0x0B3E, QuickCheck::Maybe},
      {0x1161, QuickCheck::Maybe}, {0x11A8, QuickCheck::Maybe}, {0x0340, QuickCheck::No},
      {0x0958, QuickCheck::No},   {0x212B, QuickCheck::No},    {0x2FA1D, QuickCheck::No},
      {0x00C5, QuickCheck::Yes},  {0x2FA1E, QuickCheck::Yes},  {0x2FA40, QuickCheck::Yes},
      {0xFFFFFFFF, QuickCheck::Yes},
  };
  for (const auto& c : cases) EXPECT_EQ(T::nfc_quick_check(c.first), c.second) << hex(c.first);
}

TYPED_TEST(TablesExamples, IdnaLookup) {
  using T = TypeParam;
  using S = IdnaStatus;
  // std3: before 16.0.0 the table gives the code point the STD3 form of its
  // status (disallowed_STD3_valid or disallowed_STD3_mapped).
  const struct {
    std::uint32_t cp;
    IdnaStatus status;
    Seq mapping;
    bool std3 = false;
  } cases[] = {
      {0x0000, S::valid, {}, true},
      {0x0020, S::valid, {}, true},
      {0x002F, S::valid, {}, true},
      {0x0041, S::mapped, {0x0061}},
      {0x005A, S::mapped, {0x007A}},
      {0x005F, S::valid, {}, true},
      {0x0061, S::valid, {}},
      {0x007F, S::valid, {}, true},
      {0x0080, S::disallowed, {}},
      {0x00A0, S::mapped, {0x0020}, true},
      {0x00AD, S::ignored, {}},
      {0x00DF, S::deviation, {0x0073, 0x0073}},
      {0x0130, S::mapped, {0x0069, 0x0307}},
      {0x03C2, S::deviation, {0x03C3}},
      {0x1E9E, S::mapped, {0x00DF}},
      {0x200C, S::deviation, {}},
      {0x200D, S::deviation, {}},
      {0x2100, S::mapped, {0x0061, 0x002F, 0x0063}, true},
      {0x3002, S::mapped, {0x002E}},
      {0xFF0F, S::mapped, {0x002F}, true},
      {0xFDFA, S::mapped, {0x0635, 0x0644, 0x0649, 0x0020, 0x0627, 0x0644, 0x0644, 0x0647, 0x0020,
                           0x0639, 0x0644, 0x064A, 0x0647, 0x0020, 0x0648, 0x0633, 0x0644, 0x0645},
       true},
      {0xE0100, S::ignored, {}},
      {0xE01EF, S::ignored, {}},
      {0xE01F0, S::disallowed, {}},
      {0xE01FF, S::disallowed, {}},
      {0xE0200, S::disallowed, {}},
      {0x10FFFF, S::disallowed, {}},
      {0x110000, S::disallowed, {}},
      {0xFFFFFFFF, S::disallowed, {}},
  };
  // The table lists the statuses as they are from 16.0.0 on. For older tables a marked case is
  // changed: U+0020 becomes disallowed_STD3_valid and U+00A0 disallowed_STD3_mapped, while the
  // mapping stays the same.
  for (const auto& c : cases) {
    IdnaStatus status = c.status;
    if (c.std3 && !tables_since<T>("16.0.0")) {
      status = status == S::valid ? S::disallowed_STD3_valid : S::disallowed_STD3_mapped;
    }
    const auto got = idna_of<T>(c.cp);
    EXPECT_EQ(got.first, status) << hex(c.cp);
    EXPECT_EQ(got.second, c.mapping) << hex(c.cp);
  }
}

// Code points that UnicodeData.txt does not list answer L, even inside right-to-left blocks
// (U+0590, U+07FB). The exceptions are noncharacters and default-ignorable code points, which
// answer BN, such as U+FDD0 and U+2065.
TYPED_TEST(TablesExamples, BidiClass) {
  using T = TypeParam;
  using B = BidiClass;
  const std::pair<std::uint32_t, BidiClass> cases[] = {
      {0x0041, B::L},   {0x05D0, B::R},    {0x0627, B::AL},    {0x0660, B::AN},  {0x0030, B::EN},
      {0x002B, B::ES},  {0x0024, B::ET},   {0x002C, B::CS},    {0x0300, B::NSM}, {0x0000, B::BN},
      {0x000A, B::B},   {0x0009, B::S},    {0x0020, B::WS},    {0x0021, B::ON},  {0x202A, B::LRE},
      {0x202D, B::LRO}, {0x202B, B::RLE},  {0x202E, B::RLO},   {0x202C, B::PDF}, {0x2066, B::LRI},
      {0x2067, B::RLI}, {0x2068, B::FSI},  {0x2069, B::PDI},   {0x0590, B::L},   {0x07FB, B::L},
      {0x2065, B::BN},  {0xFDD0, B::BN},   {0xFFFE, B::BN},    {0xFFF0, B::BN},  {0xE0000, B::BN},
      {0xE0FFF, B::BN}, {0xE1000, B::L},   {0x4E00, B::L},     {0xD800, B::L},   {0x10FFFF, B::BN},
      {0x110000, B::L}, {0xFFFFFFFF, B::L},
  };
  for (const auto& c : cases) EXPECT_EQ(T::bidi_class(c.first), c.second) << hex(c.first);
}

// Code points without an entry answer Non_Joining. U+200C and U+200D differ in exactly this
// property: the first is Non_Joining, the second Join_Causing.
TYPED_TEST(TablesExamples, JoiningType) {
  using T = TypeParam;
  using J = JoiningType;
  const std::pair<std::uint32_t, JoiningType> cases[] = {
      {0x00AC, J::Non_Joining},   {0x00AD, J::Transparent},   {0x0300, J::Transparent},
      {0x200B, J::Transparent},   {0x0620, J::Dual_Joining},  {0x0628, J::Dual_Joining},
      {0x0622, J::Right_Joining}, {0x0627, J::Right_Joining}, {0x0640, J::Join_Causing},
      {0x200D, J::Join_Causing},  {0xA872, J::Left_Joining},  {0x200C, J::Non_Joining},
      {0x0674, J::Non_Joining},   {0x180E, J::Non_Joining},   {0xE01EF, J::Transparent},
      {0xE01F0, J::Non_Joining},  {0xFFFFFFFF, J::Non_Joining},
  };
  for (const auto& c : cases) EXPECT_EQ(T::joining_type(c.first), c.second) << hex(c.first);
}

// The security lookups on characters the display rules turn on; the
// per-code-point test below checks the rest.
TYPED_TEST(TablesExamples, Security) {
  using T = TypeParam;
  using S = Script;
  // Lists the script bits up to Korean, the last named one. A code point whose only script has a
  // higher bit therefore gives an empty vector, which is what the check on U+10FFFF relies on.
  const auto scripts = [](std::uint32_t cp) {
    std::vector<S> out;
    for (unsigned bit = 0; bit <= static_cast<unsigned>(S::Korean); ++bit) {
      if (T::script_extensions(cp).has(bit)) out.push_back(static_cast<S>(bit));
    }
    return out;
  };
  EXPECT_EQ(scripts('a'), std::vector<S>{S::Latin});
  EXPECT_EQ(scripts(0x0430), std::vector<S>{S::Cyrillic});        // Cyrillic а
  EXPECT_EQ(scripts('1'), std::vector<S>{S::Common});
  EXPECT_EQ(scripts(0x30FC), (std::vector<S>{S::Hiragana, S::Katakana}));  // ー
  EXPECT_EQ(scripts(0xAC00), std::vector<S>{S::Hangul});
  EXPECT_EQ(scripts(0x4E00), std::vector<S>{S::Han});
  EXPECT_TRUE(scripts(0x10FFFF).empty());  // Unknown, a script past the named ones
  // U+0301 has its own Script_Extensions from 16.0.0 on.
  const std::vector<S> acute = tables_since<T>("16.0.0")
                                  ? std::vector<S>{S::Latin, S::Greek, S::Cyrillic}
                                  : std::vector<S>{S::Inherited};
  EXPECT_EQ(scripts(0x0301), acute);

  EXPECT_TRUE(T::identifier_allowed('a') && T::identifier_allowed(0x00FC));
  EXPECT_FALSE(T::identifier_allowed(0x0261) || T::identifier_allowed(0x2460));  // ɡ, ①
  EXPECT_TRUE(T::is_nonspacing_mark(0x0301) && T::is_nonspacing_mark(0x20DD));   // Mn, Me
  EXPECT_FALSE(T::is_nonspacing_mark(0x0903));                                   // Mc
  EXPECT_TRUE(T::is_default_ignorable(0x00AD) && T::is_default_ignorable(0x200D));
  EXPECT_FALSE(T::is_default_ignorable('a'));
  EXPECT_EQ(T::decimal_digit_zero('7'), 0x30u);
  EXPECT_EQ(T::decimal_digit_zero(0x0663), 0x0660u);  // Arabic-Indic three
  EXPECT_EQ(T::decimal_digit_zero(0x06F3), 0x06F0u);  // Extended Arabic-Indic three
  EXPECT_EQ(T::decimal_digit_zero('a'), 0u);
  EXPECT_EQ(T::decimal_digit_zero(0x2163), 0u);  // Ⅳ is Nl, no decimal digit
  // Unlike canonical_decomposition, this flag covers Hangul syllables: U+AC00 has it although the
  // other lookup returns nothing for it.
  const auto decomposes = [](std::uint32_t cp) {
    return (T::security(cp).flags & SecurityFlag::decomposes) != 0;
  };
  EXPECT_TRUE(decomposes(0x00E9) && decomposes(0xAC00) && decomposes(0x2126));  // é, 가, Ω
  EXPECT_FALSE(decomposes(0x00B5) || decomposes('e'));  // µ decomposes only compatibly

  // Returns an empty sequence for a null pointer, which means that the character has no prototype
  // entry and stands for itself, as "a" does.
  const auto prototype = [](std::uint32_t cp) {
    std::uint32_t length = 12345;
    const std::uint32_t* first = T::confusable_prototype(cp, length);
    return first == nullptr ? Seq{} : Seq(first, first + length);
  };
  EXPECT_EQ(prototype('1'), Seq{'l'});
  EXPECT_EQ(prototype('m'), (Seq{'r', 'n'}));
  EXPECT_EQ(prototype(0x0430), Seq{'a'});
  EXPECT_EQ(prototype('a'), Seq{});
  EXPECT_EQ(prototype(0xFFFFFFFF), Seq{});
}

// Letters drawn from an ASCII letter that NFD leaves alone, most of them
// without a confusable prototype that leads back to it; the per-code-point
// test below checks the rest.
TYPED_TEST(TablesExamples, LatinLetterBase) {
  using T = TypeParam;
  // 0 means no base letter. Characters that NFD already takes apart are left to NFD, so U+00E9
  // gives 0, while U+00F8, whose stroke has no decomposition, gives "o".
  const std::pair<std::uint32_t, char> cases[] = {
      {0x0299, 'b'},  // ʙ small capital
      {0x027E, 'r'},  // ɾ fishhook
      {0x0280, 'r'},  // ʀ small capital
      {0x0188, 'c'},  // ƈ hook
      {0x1D8C, 'v'},  // ᶌ palatal hook, whose prototype is y
      {0x01AB, 't'},  // ƫ palatal hook
      {0x1D0B, 'k'},  // ᴋ small capital, whose prototype is ĸ
      {0x0289, 'u'},  // ʉ bar
      {0x0271, 'm'},  // ɱ hook, whose prototype is rn with a mark
      {0xA791, 'n'},  // ꞑ descender
      {0x0262, 'g'},  // ɢ small capital
      {0x0257, 'd'},  // ɗ hook
      {0x0131, 'i'},  // ı dotless
      {0x00F8, 'o'},  // ø, the first entry
      {0x1DF2A, 't'},  // the last entry
      {'a', 0},  {'Z', 0},  {0x00E9, 0},  // é decomposes: NFD takes it to e
      {0x0259, 0},                        // ə is no letter drawn from e
      {0x00DF, 0},  {0x00E6, 0},          // ß and æ: not named after one letter
      {0x0430, 0},                        // Cyrillic а
      {0x0181, 0},                        // Ɓ: capitals are mapped to small ones first
      {0x00F7, 0},  {0x1DF2B, 0},         // just outside the bounds
      // cp << 8 of the first two wraps to an entry's key: the bounds must stop them
      {0x01000180, 0}, {0xFF0000F8, 0}, {0x110000, 0}, {0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::latin_letter_base(c.first), c.second) << hex(c.first);
  }
  // ꟍ, new in 16.0.0
  EXPECT_EQ(T::latin_letter_base(0xA7CD), tables_since<T>("16.0.0") ? 's' : 0);
}

// Catches the two units being swapped or generated from the wrong folder.
TEST(TablesVersions, CodePointsNewIn17DifferOnlyUnder17) {
  // The version strings come first, since the differences below mean something only if each
  // namespace holds the version it is named for.
  EXPECT_STREQ(u16::UNICODE_VERSION, "16.0.0");
  EXPECT_STREQ(u17::UNICODE_VERSION, "17.0.0");

  EXPECT_EQ(u16::combining_class(0x1ACF), 0);
  EXPECT_EQ(u17::combining_class(0x1ACF), 230);
  EXPECT_FALSE(u16::is_combining_mark(0x1ACF));
  EXPECT_TRUE(u17::is_combining_mark(0x1ACF));

  // These go through the Tables types, the checks before them through the free functions of the
  // namespaces, so both ways into a version's data are covered.
  EXPECT_EQ(idna_of<u16::Tables>(0x20C1), std::make_pair(IdnaStatus::disallowed, Seq{}));
  EXPECT_EQ(idna_of<u17::Tables>(0x20C1), std::make_pair(IdnaStatus::valid, Seq{}));
  EXPECT_EQ(idna_of<u16::Tables>(0xA7CE), std::make_pair(IdnaStatus::disallowed, Seq{}));
  EXPECT_EQ(idna_of<u17::Tables>(0xA7CE), std::make_pair(IdnaStatus::mapped, Seq{0xA7CF}));

  EXPECT_EQ(u16::bidi_class(0x20C1), BidiClass::L);
  EXPECT_EQ(u17::bidi_class(0x20C1), BidiClass::ET);
}

// ---------------------------------------------------------------------------
// Every code point against the published data files of its version.

constexpr std::uint32_t code_points = 0x110000;

// One line of a data file. number is its place in the file, counted from 1 with comments and blank
// lines included, so that a mismatch can name the line to open.
struct DataLine {
  int number;
  std::vector<std::string> fields;
};

// Removes the carriage return along with the blanks, so files with CRLF line ends read the same.
// Text of blanks alone gives an empty string.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The data lines of a UCD-format file, comments removed, fields trimmed.
// Empty when the file cannot be read; the caller fails on that.
std::vector<DataLine> read_data_file(const std::string& path) {
  std::vector<DataLine> lines;
  std::ifstream in(path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // The comment is cut off before the fields are split, so a semicolon inside a comment cannot
    // add a field.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    DataLine data{number, {}};
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ';');) data.fields.push_back(trim(field));
    // getline yields nothing after a final separator, so the empty last field is added by hand:
    // "200C;deviation;" must have three fields, the last one empty, for callers that index by
    // position.
    if (line.back() == ';') data.fields.push_back("");
    lines.push_back(std::move(data));
  }
  return lines;
}

// Both ends are inclusive. Without ".." the position is npos, substr takes the whole text, and a
// single code point becomes a range of one.
std::pair<std::uint32_t, std::uint32_t> range_of(const std::string& text) {
  const auto dots = text.find("..");
  const auto first = static_cast<std::uint32_t>(std::stoul(text.substr(0, dots), nullptr, 16));
  if (dots == std::string::npos) return {first, first};
  return {first, static_cast<std::uint32_t>(std::stoul(text.substr(dots + 2), nullptr, 16))};
}

// Reads code points in hex, separated by blanks; an empty field gives an empty sequence.
Seq code_points_of(const std::string& text) {
  Seq out;
  std::istringstream in(text);
  for (std::string cp; in >> cp;) out.push_back(static_cast<std::uint32_t>(std::stoul(cp, nullptr, 16)));
  return out;
}

// A name's position in the list is cast to the enum, so the names must be in the order of the
// enum's values. An unknown name fails the test but still returns a value, and reading goes on.
template <class Enum>
Enum enum_by_name(const std::string& name, std::initializer_list<const char*> names) {
  int value = 0;
  for (const char* candidate : names) {
    if (name == candidate) return static_cast<Enum>(value);
    ++value;
  }
  ADD_FAILURE() << "unknown value name " << name;
  return static_cast<Enum>(0);
}

// What the data files say about every code point, read independently of the
// generator, with the file line that said it.
struct Expected {
  // The initial values are the answers for code points that the files do not mention: class 0, L,
  // Yes, Non_Joining, disallowed. The vectors end at the code space, so an index must be checked
  // against code_points first.
  std::vector<std::uint8_t> combining_class = std::vector<std::uint8_t>(code_points, 0);
  std::vector<bool> mark = std::vector<bool>(code_points, false);
  std::vector<BidiClass> bidi = std::vector<BidiClass>(code_points, BidiClass::L);
  // 0 here and in idna_line means that no line of the file covers the code point, since lines are
  // counted from 1.
  std::vector<int> unicode_data_line = std::vector<int>(code_points, 0);
  std::map<std::uint32_t, Seq> decomposition;  // one level, canonical only
  std::set<std::uint32_t> composition_excluded;
  std::vector<QuickCheck> quick_check = std::vector<QuickCheck>(code_points, QuickCheck::Yes);
  std::vector<JoiningType> joining =
      std::vector<JoiningType>(code_points, JoiningType::Non_Joining);
  std::vector<IdnaStatus> idna_status =
      std::vector<IdnaStatus>(code_points, IdnaStatus::disallowed);
  std::vector<Seq> idna_mapping = std::vector<Seq>(code_points);
  std::vector<int> idna_line = std::vector<int>(code_points, 0);

  // Follows the one-level mappings down to the end: U+1F82 goes to U+1F02 U+0345, then U+1F00
  // U+0300 U+0345, then U+03B1 U+0313 U+0300 U+0345. A code point without a mapping returns
  // itself, not an empty sequence, so callers test for an entry first.
  Seq full_decomposition(std::uint32_t cp) const {
    const auto found = decomposition.find(cp);
    if (found == decomposition.end()) return {cp};
    Seq out;
    for (std::uint32_t part : found->second) {
      const Seq more = full_decomposition(part);
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }

  // Names the file lines behind a code point for failure messages. Values past the code space have
  // no lines and would index past the vectors.
  std::string where(std::uint32_t cp) const {
    if (cp >= code_points) return hex(cp);
    return hex(cp) + " (UnicodeData.txt:" + std::to_string(unicode_data_line[cp]) +
           ", IdnaMappingTable.txt:" + std::to_string(idna_line[cp]) + ")";
  }
};

bool read_expected(const std::string& folder, Expected& e) {
  const auto unicode_data = read_data_file(folder + "/UnicodeData.txt");
  const auto normalization = read_data_file(folder + "/DerivedNormalizationProps.txt");
  const auto prop_list = read_data_file(folder + "/PropList.txt");
  const auto core = read_data_file(folder + "/DerivedCoreProperties.txt");
  const auto joining = read_data_file(folder + "/extracted/DerivedJoiningType.txt");
  const auto idna = read_data_file(folder + "/IdnaMappingTable.txt");
  // A file that cannot be opened reads as no lines, so this one test catches both a missing and an
  // empty file.
  if (unicode_data.empty() || normalization.empty() || prop_list.empty() || core.empty() ||
      joining.empty() || idna.empty()) {
    return false;
  }

  // Marks the code points with a line of their own. The step that spreads BN below needs it to
  // leave their classes alone.
  std::vector<bool> listed(code_points, false);
  std::uint32_t range_first = 0;
  for (const auto& line : unicode_data) {
    const auto& f = line.fields;
    const std::uint32_t cp = range_of(f[0]).first;
    const bool first_of_range = f[1].find(", First>") != std::string::npos;
    // Large blocks are given by two lines, First and Last. The first only stores where the range
    // starts; the second fills the whole range with its own properties. An ordinary line is a
    // range from cp to cp.
    if (first_of_range) range_first = cp;
    if (first_of_range) continue;
    const std::uint32_t from = f[1].find(", Last>") != std::string::npos ? range_first : cp;
    // The names are in the order of BidiClass, as enum_by_name requires.
    const auto bidi = enum_by_name<BidiClass>(
        f[4], {"L",  "R",  "AL",  "AN",  "EN",  "ES",  "ET",  "CS",  "NSM", "BN",  "B",  "S",
               "WS", "ON", "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"});
    for (std::uint32_t c = from; c <= cp; ++c) {
      e.combining_class[c] = static_cast<std::uint8_t>(std::stoi(f[3]));
      e.mark[c] = f[2] == "Mn" || f[2] == "Mc" || f[2] == "Me";
      e.bidi[c] = bidi;
      e.unicode_data_line[c] = line.number;
      listed[c] = true;
    }
    // A leading "<" is the tag of a compatibility mapping such as <compat>, which canonical
    // decomposition must not use.
    if (!f[5].empty() && f[5][0] != '<') e.decomposition[cp] = code_points_of(f[5]);
  }

  for (const auto& line : normalization) {
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) {
      if (line.fields[1] == "NFC_QC") {
        // Any value other than N is taken as Maybe; code points that the file does not list under
        // NFC_QC keep the initial Yes.
        e.quick_check[c] = line.fields[2] == "N" ? QuickCheck::No : QuickCheck::Maybe;
      } else if (line.fields[1] == "Full_Composition_Exclusion") {
        e.composition_excluded.insert(c);
      }
    }
  }

  for (const auto* file : {&prop_list, &core}) {
    for (const auto& line : *file) {
      if (line.fields[1] != "Noncharacter_Code_Point" &&
          line.fields[1] != "Default_Ignorable_Code_Point") {
        continue;
      }
      const auto range = range_of(line.fields[0]);
      for (std::uint32_t c = range.first; c <= range.second; ++c) {
        // Only unlisted code points change. U+00AD, for instance, is default-ignorable but has its
        // own line and so keeps the class written there.
        if (!listed[c]) e.bidi[c] = BidiClass::BN;
      }
    }
  }

  for (const auto& line : joining) {
    const auto type = enum_by_name<JoiningType>(line.fields[1], {"U", "C", "D", "L", "R", "T"});
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) e.joining[c] = type;
  }

  for (const auto& line : idna) {
    const auto status = enum_by_name<IdnaStatus>(
        line.fields[1], {"valid", "ignored", "mapped", "deviation", "disallowed",
                         "disallowed_STD3_valid", "disallowed_STD3_mapped"});
    Seq mapping;
    // The mapping field is read only for statuses that carry a mapping. For a deviation such as
    // U+200C it is empty, which gives an empty sequence and means that the character maps to
    // nothing.
    if (status == IdnaStatus::mapped || status == IdnaStatus::deviation ||
        status == IdnaStatus::disallowed_STD3_mapped) {
      if (line.fields.size() > 2) mapping = code_points_of(line.fields[2]);
    }
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) {
      e.idna_status[c] = status;
      e.idna_mapping[c] = mapping;
      e.idna_line[c] = line.number;
    }
  }
  return true;
}

// Reports the first few mismatches of one property and then only a count, so
// that a broken table does not flood the log.
class Mismatches {
 public:
  // Keeps the pointer and not a copy of the name, so the name must outlive the object; the callers
  // pass string literals.
  explicit Mismatches(const char* property) : property_(property) {}
  // The total is reported from the destructor, so it comes once, when the check function ends.
  // With 25 mismatches there are 10 failures with details and then one that gives the 25; with 10
  // or fewer there is no extra line.
  ~Mismatches() {
    if (count_ > shown) ADD_FAILURE() << property_ << ": " << count_ << " mismatches in all";
  }
  void add(const std::string& what) {
    if (++count_ <= shown) ADD_FAILURE() << property_ << " differs at " << what;
  }

 private:
  static constexpr int shown = 10;
  const char* property_;
  int count_ = 0;
};

template <class T>
void check_every_code_point(const char* version) {
  const std::string folder = std::string(RAVELIN_UNICODE_DATA) + "/" + version;
  // Without UnicodeData.txt the version counts as not installed and is skipped; with it, any other
  // missing file is a failure below. Both macros return from this function alone, so the calling
  // test must do nothing after the call.
  if (!std::ifstream(folder + "/UnicodeData.txt")) {
    GTEST_SKIP() << "Unicode data files not found in " << folder;
  }
  Expected e;
  ASSERT_TRUE(read_expected(folder, e)) << "a data file in " << folder << " is missing or empty";

  Mismatches ccc("combining_class"), mark("is_combining_mark"), dec("canonical_decomposition"),
      qc("nfc_quick_check"), idna("idna_lookup"), bidi("bidi_class"), join("joining_type"),
      compose("canonical_compose"), flags("idna_flags");

  // The flags of what nontransitional mapping writes for cp, from this
  // test's own reading of the files: a disallowed_STD3_mapped code point is
  // kept under the STD3 rules and mapped without them.
  const auto want_flags = [&e](std::uint32_t cp) {
    // written collects the code points that can end up in the output for cp, and the loop below
    // derives the flags from their properties. Ignored and disallowed code points write nothing
    // and keep flags of 0.
    Seq written;
    std::uint8_t bits = 0;
    switch (e.idna_status[cp]) {
      case IdnaStatus::valid:
      case IdnaStatus::deviation:
        written = {cp};
        break;
      case IdnaStatus::disallowed_STD3_valid:
        written = {cp};
        bits = IdnaFlag::std3_status;
        break;
      case IdnaStatus::mapped:
        written = e.idna_mapping[cp];
        break;
      case IdnaStatus::disallowed_STD3_mapped:
        // Both possible outputs are collected, so the flags are the union of what either needs. A
        // check that one of them calls for must not be lost because the rules in force are known
        // only later.
        written = e.idna_mapping[cp];
        written.push_back(cp);
        bits = IdnaFlag::std3_status;
        break;
      default:
        break;
    }
    for (const std::uint32_t c : written) {
      // A character that is Yes and has class 0 can neither change under NFC nor take part in
      // reordering, so only the others ask for the NFC check. U+0300 asks for it on both grounds
      // and also gets combining_mark.
      if (e.quick_check[c] != QuickCheck::Yes || e.combining_class[c] != 0) {
        bits |= IdnaFlag::nfc_check;
      }
      if (e.bidi[c] == BidiClass::R || e.bidi[c] == BidiClass::AL || e.bidi[c] == BidiClass::AN) {
        bits |= IdnaFlag::right_to_left;
      }
      if (e.mark[c]) bits |= IdnaFlag::combining_mark;
      if (c == 0x200C || c == 0x200D) bits |= IdnaFlag::joiner;
    }
    return bits;
  };

  // Beyond the code space every lookup answers its default.
  Seq probes;
  // Each code point, surrogates included, and then four values past the end, which must give the
  // defaults without reading outside the tables.
  for (std::uint32_t cp = 0; cp < code_points; ++cp) probes.push_back(cp);
  for (std::uint32_t cp : {0x110000u, 0x1FFFFFu, 0x80000000u, 0xFFFFFFFFu}) probes.push_back(cp);

  for (std::uint32_t cp : probes) {
    const bool inside = cp < code_points;
    const bool hangul = cp >= 0xAC00 && cp <= 0xD7A3;
    if (T::combining_class(cp) != (inside ? e.combining_class[cp] : 0)) ccc.add(e.where(cp));
    if (T::is_combining_mark(cp) != (inside && e.mark[cp])) mark.add(e.where(cp));
    if (T::nfc_quick_check(cp) != (inside ? e.quick_check[cp] : QuickCheck::Yes)) qc.add(e.where(cp));
    if (T::bidi_class(cp) != (inside ? e.bidi[cp] : BidiClass::L)) bidi.add(e.where(cp));
    if (T::joining_type(cp) != (inside ? e.joining[cp] : JoiningType::Non_Joining)) {
      join.add(e.where(cp));
    }

    Seq want_decomposition;
    // The test for an entry is needed because full_decomposition returns the code point itself
    // when there is none, while the lookup returns an empty sequence.
    if (inside && !hangul && e.decomposition.count(cp) != 0) {
      want_decomposition = e.full_decomposition(cp);
    }
    if (decomposition_of<T>(cp) != want_decomposition) dec.add(e.where(cp));

    const auto got = idna_of<T>(cp);
    const auto want_status = inside ? e.idna_status[cp] : IdnaStatus::disallowed;
    if (got.first != want_status || got.second != (inside ? e.idna_mapping[cp] : Seq{})) {
      idna.add(e.where(cp));
    }
    const std::uint32_t* mapping = nullptr;
    std::uint32_t length = 0;
    // Starts at 0xFF, so a lookup that leaves the flags unwritten fails wherever 0 is expected.
    std::uint8_t got_flags = 0xFF;
    T::idna_lookup(cp, mapping, length, got_flags);
    if (got_flags != (inside ? want_flags(cp) : 0)) flags.add(e.where(cp));
  }

  // Every pair of a code point and a possible second composes exactly as the
  // primary composites say.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> composites;
  std::vector<bool> is_first(code_points, false);
  std::set<std::uint32_t> seconds;
  for (const auto& entry : e.decomposition) {
    const std::uint32_t cp = entry.first;
    // Only two-part decompositions can be composed again. That drops singletons such as U+212B,
    // and the exclusion list drops pairs such as U+0915 U+093C. What remains is entered by its
    // parts: U+0041 U+0300 leads to U+00C0.
    if (entry.second.size() != 2 || e.composition_excluded.count(cp) != 0) continue;
    if (cp >= 0xAC00 && cp <= 0xD7A3) continue;
    composites[{entry.second[0], entry.second[1]}] = cp;
    is_first[entry.second[0]] = true;
    seconds.insert(entry.second[1]);
  }
  // Adds seconds that should never compose here: a plain letter, two conjoining jamo, whose Hangul
  // pairs must give 0, and a value past the code space.
  seconds.insert({0x0041, 0x1161, 0x11A8, 0xFFFFFFFF});
  for (std::uint32_t first : probes) {
    for (std::uint32_t second : seconds) {
      std::uint32_t want = 0;
      // Most first characters start no pair at all, so this bit spares a map search in a loop over
      // the whole code space times all seconds. The bound comes first because probes also holds
      // values past the vector's end.
      if (first < code_points && is_first[first]) {
        const auto found = composites.find({first, second});
        if (found != composites.end()) want = found->second;
      }
      if (T::canonical_compose(first, second) != want) {
        compose.add(e.where(first) + " followed by " + hex(second));
      }
    }
  }
}

// The security properties of every code point, read from the files
// independently of the generator, script bits numbered as this test reads
// PropertyValueAliases.txt.
struct ExpectedSecurity {
  // Filled in three layers by read_expected_security: Unknown everywhere, then Scripts.txt, then
  // ScriptExtensions.txt, each replacing what was there.
  std::vector<ScriptSet> scripts;
  std::vector<std::uint8_t> digit = std::vector<std::uint8_t>(code_points, 0);  // value + 1
  std::vector<bool> allowed = std::vector<bool>(code_points, false);
  std::vector<bool> nonspacing = std::vector<bool>(code_points, false);
  std::vector<bool> ignorable = std::vector<bool>(code_points, false);
  std::vector<bool> decomposes = std::vector<bool>(code_points, false);
  // General category Lu, Ll, Lt, Lo, Nd or Mc: a letter of an alphabet, a
  // digit or a spacing mark, which never reads as punctuation.
  std::vector<bool> letter_digit_or_spacing_mark = std::vector<bool>(code_points, false);
  std::map<std::uint32_t, Seq> prototype;
  // Latin letters named as an ASCII letter with a hook, stroke, bar or curl,
  // or as a small capital, that NFD leaves alone, with that letter
  std::map<std::uint32_t, char> latin_letter_base;
  // The set with the Unknown script alone. It is also the expected answer past the code space,
  // where scripts has no element.
  ScriptSet unknown{};
};

// The scripts whose bits the security rules use, with the names the data
// files give them; every other script follows in order of short name.
const std::vector<std::pair<Script, std::string>>& named_scripts() {
  // Each name need only be one of the script's aliases in the file, long or short, as "Hanb",
  // "Jpan" and "Kore" are; the reader compares it with all of them.
  static const std::vector<std::pair<Script, std::string>> names = {
      {Script::Common, "Common"},       {Script::Inherited, "Inherited"},
      {Script::Latin, "Latin"},         {Script::Greek, "Greek"},
      {Script::Cyrillic, "Cyrillic"},   {Script::Han, "Han"},
      {Script::Hiragana, "Hiragana"},   {Script::Katakana, "Katakana"},
      {Script::Hangul, "Hangul"},       {Script::Bopomofo, "Bopomofo"},
      {Script::Arabic, "Arabic"},       {Script::Armenian, "Armenian"},
      {Script::Bengali, "Bengali"},     {Script::Devanagari, "Devanagari"},
      {Script::Ethiopic, "Ethiopic"},   {Script::Georgian, "Georgian"},
      {Script::Gujarati, "Gujarati"},   {Script::Gurmukhi, "Gurmukhi"},
      {Script::Hebrew, "Hebrew"},       {Script::Kannada, "Kannada"},
      {Script::Khmer, "Khmer"},         {Script::Lao, "Lao"},
      {Script::Malayalam, "Malayalam"}, {Script::Myanmar, "Myanmar"},
      {Script::Oriya, "Oriya"},         {Script::Sinhala, "Sinhala"},
      {Script::Tamil, "Tamil"},         {Script::Telugu, "Telugu"},
      {Script::Thaana, "Thaana"},       {Script::Thai, "Thai"},
      {Script::Tibetan, "Tibetan"},     {Script::Han_with_Bopomofo, "Hanb"},
      {Script::Japanese, "Jpan"},       {Script::Korean, "Kore"},
  };
  return names;
}

bool read_expected_security(const std::string& folder, ExpectedSecurity& e) {
  const auto aliases = read_data_file(folder + "/PropertyValueAliases.txt");
  const auto scripts = read_data_file(folder + "/Scripts.txt");
  const auto extensions = read_data_file(folder + "/ScriptExtensions.txt");
  const auto unicode_data = read_data_file(folder + "/UnicodeData.txt");
  const auto core = read_data_file(folder + "/DerivedCoreProperties.txt");
  const auto status = read_data_file(folder + "/security/IdentifierStatus.txt");
  const auto confusables = read_data_file(folder + "/security/confusables.txt");
  if (aliases.empty() || scripts.empty() || extensions.empty() || unicode_data.empty() ||
      core.empty() || status.empty() || confusables.empty()) {
    return false;
  }

  // Every alias of a script (short, long, others) to its bit.
  std::map<std::string, unsigned> bit_of;
  std::map<std::string, std::vector<std::string>> aliases_of;  // by short name
  for (const auto& line : aliases) {
    if (line.fields[0] != "sc") continue;
    // The short name is both the key and the first alias, since the copy starts at field 1, so
    // short names can be looked up in bit_of like any other.
    aliases_of[line.fields[1]].assign(line.fields.begin() + 1, line.fields.end());
  }
  std::set<std::string> numbered;
  // Named scripts take the enum's value as their bit, under all their aliases. Remembering the
  // short name in numbered keeps the next loop from giving the script a second bit.
  for (const auto& named : named_scripts()) {
    for (const auto& entry : aliases_of) {
      const auto& names = entry.second;
      if (std::find(names.begin(), names.end(), named.second) == names.end()) continue;
      for (const auto& name : names) bit_of[name] = static_cast<unsigned>(named.first);
      numbered.insert(entry.first);
    }
  }
  // The remaining scripts take the bits after Korean in the map's order. The tables must number
  // them the same way, because the sets are compared word by word; another order here would make
  // the check fail for those scripts.
  unsigned next = static_cast<unsigned>(Script::Korean) + 1;
  for (const auto& entry : aliases_of) {  // a map: in order of short name
    if (numbered.count(entry.first) != 0) continue;
    for (const auto& name : entry.second) bit_of[name] = next;
    ++next;
  }
  // A name without an alias fails the test but returns 0, so the reading can go on and report
  // further names.
  const auto bit = [&bit_of](const std::string& name) {
    const auto found = bit_of.find(name);
    if (found == bit_of.end()) ADD_FAILURE() << "script " << name << " has no alias";
    return found == bit_of.end() ? 0u : found->second;
  };

  e.unknown.add(bit("Unknown"));
  e.scripts.assign(code_points, e.unknown);
  for (const auto& line : scripts) {
    ScriptSet set{};
    set.add(bit(line.fields[1]));
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) e.scripts[c] = set;
  }
  // Must come after Scripts.txt, since it replaces the set and does not add to it: from 16.0.0 on,
  // U+0301 changes from Inherited to Latin, Greek and Cyrillic.
  for (const auto& line : extensions) {
    ScriptSet set{};
    std::istringstream names(line.fields[1]);
    for (std::string name; names >> name;) set.add(bit(name));
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) e.scripts[c] = set;
  }

  // Group 3 is the letter: "LATIN SMALL LETTER O WITH STROKE" gives O. The whole name must match,
  // so a longer word after LETTER, as in "LATIN SMALL LETTER SCHWA" or "AE", does not pass for its
  // first letter. The BAR branch takes names such as "LATIN SMALL LETTER U BAR".
  const std::regex latin_letter_name(
      "LATIN (SMALL LETTER|LETTER SMALL CAPITAL|SMALL CAPITAL LETTER)( DOTLESS)? ([A-Z])"
      "( WITH .+| BAR)?");
  std::uint32_t range_first = 0;
  for (const auto& line : unicode_data) {
    const auto& f = line.fields;
    const std::uint32_t cp = range_of(f[0]).first;
    if (f[1].find(", First>") != std::string::npos) {
      range_first = cp;
      continue;
    }
    std::smatch letter;
    // Code points with a canonical mapping are left out, as U+00E9 is, because NFD already leads
    // them to their letter. A compatibility mapping, which starts with "<", does not count as one.
    if (cp >= 0x80 && (f[5].empty() || f[5][0] == '<') &&
        std::regex_match(f[1], letter, latin_letter_name)) {
      e.latin_letter_base[cp] = static_cast<char>(letter.str(3)[0] - 'A' + 'a');
    }
    const std::uint32_t from = f[1].find(", Last>") != std::string::npos ? range_first : cp;
    for (std::uint32_t c = from; c <= cp; ++c) {
      e.nonspacing[c] = f[2] == "Mn" || f[2] == "Me";
      e.letter_digit_or_spacing_mark[c] = f[2] == "Lu" || f[2] == "Ll" || f[2] == "Lt" ||
                                          f[2] == "Lo" || f[2] == "Nd" || f[2] == "Mc";
      // Stored as the value plus 1, so that 0 can mean no decimal digit and the digit zero is
      // still told apart from it.
      if (f[2] == "Nd") e.digit[c] = static_cast<std::uint8_t>(std::stoi(f[6]) + 1);
    }
    if (!f[5].empty() && f[5][0] != '<') e.decomposes[cp] = true;
  }
  // Hangul syllables decompose by rule and have no mapping in UnicodeData.txt, so the loop above
  // leaves them unmarked and they are set here.
  for (std::uint32_t c = 0xAC00; c <= 0xD7A3; ++c) e.decomposes[c] = true;

  for (const auto& line : core) {
    if (line.fields[1] != "Default_Ignorable_Code_Point") continue;
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) e.ignorable[c] = true;
  }
  for (const auto& line : status) {
    if (line.fields[1] != "Allowed") continue;
    const auto range = range_of(line.fields[0]);
    for (std::uint32_t c = range.first; c <= range.second; ++c) e.allowed[c] = true;
  }
  for (const auto& line : confusables) {
    e.prototype[range_of(line.fields[0]).first] = code_points_of(line.fields[1]);
  }
  return true;
}

// The display rules' flags of cp as the data files give them, with the hand
// lists of the generator written out again.
template <class T>
std::uint8_t expected_display_flags(std::uint32_t cp, const ExpectedSecurity& e) {
  // One jamo is enough for a Hangul syllable, since the caller only asks whether the pieces are
  // ASCII. For a code point without a decomposition the empty result is replaced by the code point
  // itself.
  const auto full_nfd = [](std::uint32_t c) {
    if (c >= 0xAC00 && c <= 0xD7A3) return Seq{0x1100};  // a jamo, not ASCII
    Seq pieces = decomposition_of<T>(c);
    return pieces.empty() ? Seq{c} : pieces;
  };
  const auto ascii_word = [](std::uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  };
  // Follows the skeleton: decompose, drop ignorable pieces, replace each by its prototype,
  // decompose again. U+0430 becomes "a" and stays true. A code point that is wholly ignorable,
  // such as U+00AD, leaves nothing to fail on and is true as well.
  bool skeleton_ascii_word = true;
  for (const std::uint32_t piece : full_nfd(cp)) {
    if (e.ignorable[piece]) continue;
    const auto found = e.prototype.find(piece);
    for (const std::uint32_t c : found == e.prototype.end() ? Seq{piece} : found->second) {
      for (const std::uint32_t d : full_nfd(c)) skeleton_ascii_word = skeleton_ascii_word && ascii_word(d);
    }
  }
  const auto found = e.prototype.find(cp);
  // A prototype of several code points never reads as one sign or digit, so it counts as 0 here,
  // the same as having none.
  const std::uint32_t single =
      found != e.prototype.end() && found->second.size() == 1 ? found->second[0] : 0;
  const std::string punctuation = "-./\\:',=?@#_~;\"&%+!";
  const bool prototype_punctuation =
      single == 0x00B7 || (single != 0 && single < 0x80 &&
                           punctuation.find(static_cast<char>(single)) != std::string::npos);
  // The hand lists add to what the prototypes give. Punctuation named here skips the exclusion of
  // letters, digits and spacing marks below, which applies only to matches through a prototype.
  const bool punctuation_by_hand = cp == 0x00B7 || cp == 0x058A || cp == 0x0337 || cp == 0x0338;
  const bool digit_by_hand = cp == 0x0437 || cp == 0x0577 || cp == 0x10D9;
  bool common_or_inherited = e.scripts[cp].has(static_cast<unsigned>(Script::Common)) ||
                             e.scripts[cp].has(static_cast<unsigned>(Script::Inherited));
  std::uint8_t flags = 0;
  if (skeleton_ascii_word) flags |= SecurityFlag::ascii_word_skeleton;
  if (cp >= 0x80 && (punctuation_by_hand ||
                     (prototype_punctuation && !e.letter_digit_or_spacing_mark[cp]))) {
    flags |= SecurityFlag::reads_as_punctuation;
  }
  // Real decimal digits are left out, whatever their prototype: the flag is for characters that
  // only look like digits, by hand or through a single prototype from 0 to 9.
  if (cp >= 0x80 && e.digit[cp] == 0 && (digit_by_hand || (single >= '0' && single <= '9'))) {
    flags |= SecurityFlag::reads_as_digit;
  }
  // A mark counts as bound when its scripts include neither Common nor Inherited. So U+0301 has
  // the flag from 16.0.0 on, with Latin, Greek and Cyrillic, and not before, when it was
  // Inherited.
  if (e.nonspacing[cp] && !common_or_inherited) flags |= SecurityFlag::script_bound_mark;
  return flags;
}

// Compares all words of the sets, so a bit too many is caught as well as one missing.
bool same_set(const ScriptSet& a, const ScriptSet& b) {
  return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words));
}

template <class T>
void check_security_every_code_point(const char* version) {
  const std::string folder = std::string(RAVELIN_UNICODE_DATA) + "/" + version;
  // Probes for a security file, not UnicodeData.txt, so this check can be skipped while the one on
  // the general properties still runs for the same version.
  if (!std::ifstream(folder + "/security/confusables.txt")) {
    GTEST_SKIP() << "Unicode security data files not found in " << folder;
  }
  ExpectedSecurity e;
  ASSERT_TRUE(read_expected_security(folder, e))
      << "a data file in " << folder << " is missing or empty";

  Mismatches scripts("script_extensions"), allowed("identifier_allowed"),
      nonspacing("is_nonspacing_mark"), ignorable("is_default_ignorable"),
      zero("decimal_digit_zero"), decomposes("decomposes"), prototype("confusable_prototype"),
      display("display flags"), letter("latin_letter_base");
  const auto check = [&](std::uint32_t cp) {
    const bool inside = cp < code_points;
    if (!same_set(T::script_extensions(cp), inside ? e.scripts[cp] : e.unknown)) {
      scripts.add(hex(cp));
    }
    if (T::identifier_allowed(cp) != (inside && e.allowed[cp])) allowed.add(hex(cp));
    if (T::is_nonspacing_mark(cp) != (inside && e.nonspacing[cp])) nonspacing.add(hex(cp));
    if (T::is_default_ignorable(cp) != (inside && e.ignorable[cp])) ignorable.add(hex(cp));
    // Undoes the plus 1 to find the zero of the digit's set: U+0663 is stored as 4, so the
    // expected zero is U+0663 minus 3, U+0660.
    const std::uint32_t want_zero = inside && e.digit[cp] != 0 ? cp - (e.digit[cp] - 1u) : 0;
    if (T::decimal_digit_zero(cp) != want_zero) zero.add(hex(cp));
    const bool got_decomposes = (T::security(cp).flags & SecurityFlag::decomposes) != 0;
    if (got_decomposes != (inside && e.decomposes[cp])) decomposes.add(hex(cp));
    // Masks off the other bits of the flags byte. The decomposes bit has a comparison of its own
    // above, so a fault is reported under the property it belongs to.
    constexpr std::uint8_t display_flags =
        SecurityFlag::ascii_word_skeleton | SecurityFlag::reads_as_punctuation |
        SecurityFlag::reads_as_digit | SecurityFlag::script_bound_mark;
    const std::uint8_t want_display = inside ? expected_display_flags<T>(cp, e) : 0;
    if ((T::security(cp).flags & display_flags) != want_display) display.add(hex(cp));

    std::uint32_t length = 12345;
    const std::uint32_t* first = T::confusable_prototype(cp, length);
    // With no entry both the null pointer and a length of 0 are required; with one, the pointer is
    // tested before the sequence is built from it.
    const auto want = e.prototype.find(cp);
    const bool right = want == e.prototype.end()
                           ? first == nullptr && length == 0
                           : first != nullptr && Seq(first, first + length) == want->second;
    if (!right) prototype.add(hex(cp));

    const auto base = inside ? e.latin_letter_base.find(cp) : e.latin_letter_base.end();
    if (T::latin_letter_base(cp) != (base == e.latin_letter_base.end() ? 0 : base->second)) {
      letter.add(hex(cp));
    }
  };
  for (std::uint32_t cp = 0; cp < code_points; ++cp) check(cp);
  for (std::uint32_t cp : {0x110000u, 0x1FFFFFu, 0x80000000u, 0xFFFFFFFFu}) check(cp);
  // Beyond the code space, values whose low 24 bits are an entry's code point
  for (const auto& entry : e.latin_letter_base) {
    // For U+00F8 this tries 0x010000F8 and 0xFF0000F8. Shifted left by 8 in 32 bits, both lose the
    // high byte and look like the real entry, so only a check of the range can refuse them.
    for (std::uint32_t high : {0x01000000u, 0xFF000000u}) check(high | entry.first);
  }
}

// Empty like TablesExamples, but a suite of its own, so that the long runs over all code points
// can be selected or left out by name.
template <class T>
class TablesAgainstData : public ::testing::Test {};
TYPED_TEST_SUITE(TablesAgainstData, EveryVersion, VersionName);

// The version string of the tables doubles as the folder name, so each type is checked against the
// files of its own version.
TYPED_TEST(TablesAgainstData, EveryCodePoint) {
  check_every_code_point<TypeParam>(TypeParam::version());
}

TYPED_TEST(TablesAgainstData, SecurityEveryCodePoint) {
  check_security_every_code_point<TypeParam>(TypeParam::version());
}

}  // namespace
