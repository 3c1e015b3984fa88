/*
 * Checks error codes, UTF-8 conversion, ASCII classification, scratch leases and the Unicode
 * version registry, mostly by running literal tables of inputs and expected results. The registry
 * test also reads the table generator's script, the Makevars file and the generated units under
 * RAVELIN_SOURCE_DIR, so it needs the source tree when it runs, not only when it is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ascii.hpp"
#include "core/errors.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;

namespace {

// Turns the exception into a value that a table can be compared with. When nothing is thrown it
// records a failure and returns backend_failure, a code that no decoding case expects, so the
// comparison fails as well.
ErrorCode code_of_decoding(const std::string& bytes) {
  try {
    utf8_to_codepoints(bytes);
  } catch (const RavelinError& e) {
    return e.code();
  }
  ADD_FAILURE() << "no error for input of " << bytes.size() << " bytes";
  return ErrorCode::backend_failure;
}

}  // namespace

// Pins number, name and message together, so inserting a code in the middle or rewording a message
// shows up here. A new code also moves the first unknown value, 23, used below and in
// OutOfRangeCodeIsALogicError.
TEST(ErrorCodes, NamesAndMessagesOfEveryCode) {
  struct Case {
    int value;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {0, "invalid_punycode_digit", "Invalid punycode digit"},
      {1, "invalid_utf8_sequence", "Invalid UTF-8 sequence"},
      {2, "truncated_utf8_sequence", "Truncated UTF-8 sequence"},
      {3, "invalid_utf8_continuation", "Invalid UTF-8 continuation byte"},
      {4, "overlong_utf8_sequence", "Overlong UTF-8 sequence"},
      {5, "invalid_utf8_code_point", "Invalid UTF-8 code point"},
      {6, "invalid_unicode_code_point", "Invalid Unicode code point"},
      {7, "empty_domain_label", "Domain label cannot be empty"},
      {8, "invalid_punycode_label", "Invalid punycode label"},
      {9, "punycode_overflow", "Punycode overflow"},
      {10, "invalid_basic_code_point", "Invalid basic code point in punycode"},
      {11, "truncated_punycode_input", "Truncated punycode input"},
      {12, "decoded_code_point_out_of_range", "Decoded code point out of range"},
      {13, "domain_empty", "Domain name cannot be empty"},
      {14, "domain_too_long", "Domain name too long (max 253 characters)"},
      {15, "domain_empty_label", "Domain contains empty label"},
      {16, "domain_label_too_long", "Domain label too long (max 63 characters)"},
      {17, "domain_label_hyphen", "Domain label cannot start or end with hyphen"},
      {18, "ascii_domain_characters",
       "ASCII domain labels may contain only letters, numbers and hyphens"},
      {19, "looks_like_url",
       "input looks like a URL, not a domain label; extract the host first "
       "(e.g. ravelin::url_host())"},
      {20, "encoded_label_too_long", "Encoded punycode label exceeds 63 characters"},
      {21, "label_length_limit", "Domain label exceeds maximum supported length"},
      {22, "backend_failure", "Backend failure"},
  };
  for (const Case& c : cases) {
    const auto code = static_cast<ErrorCode>(c.value);
    EXPECT_STREQ(error_code_name(code), c.name) << c.value;
    try {
      throw_error(code);
      ADD_FAILURE() << "throw_error returned for " << c.value;
    } catch (const std::exception& e) {  // a std::exception handler must see it
      // The handler sees only the base class, so the cast recovers the code. The null check has to
      // be fatal because the next line dereferences the pointer.
      const auto* err = dynamic_cast<const RavelinError*>(&e);
      ASSERT_NE(err, nullptr) << c.value;
      EXPECT_EQ(err->code(), code);
      EXPECT_STREQ(e.what(), c.message) << c.value;
    }
  }
  // The values just past each end get a fallback name instead of an exception, whereas throw_error
  // answers the same values with a std::logic_error.
  EXPECT_STREQ(error_code_name(static_cast<ErrorCode>(23)), "unknown_error");
  EXPECT_STREQ(error_code_name(static_cast<ErrorCode>(-1)), "unknown_error");
}

TEST(ErrorCodes, DetailChangesOnlyBackendFailure) {
  // Returns the message of the thrown error, or a text that matches no expectation if throw_error
  // returns.
  const auto message_of = [](ErrorCode code, const std::string& detail) -> std::string {
    try {
      throw_error(code, detail);
    } catch (const RavelinError& e) {
      EXPECT_EQ(e.code(), code);
      return e.what();
    }
    return "not thrown";
  };
  EXPECT_EQ(message_of(ErrorCode::domain_empty, "ignored"), "Domain name cannot be empty");
  // An empty detail falls back to the fixed message, so a backend failure is never reported with
  // blank text.
  EXPECT_EQ(message_of(ErrorCode::backend_failure, ""), "Backend failure");
  EXPECT_EQ(message_of(ErrorCode::backend_failure, "idn2 said no"), "idn2 said no");
}

TEST(ErrorCodes, OutOfRangeCodeIsALogicError) {
  for (const int value : {23, -1}) {
    try {
      throw_error(static_cast<ErrorCode>(value));
      ADD_FAILURE() << "no exception for " << value;
    } catch (const RavelinError&) {
      // This handler stands before the std::logic_error one so that a RavelinError is reported
      // here whatever its base class is.
      ADD_FAILURE() << "RavelinError for " << value;
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "ravelin: unhandled ErrorCode value " + std::to_string(value));
    }
  }
}

TEST(Utf8, ConvertsBothWays) {
  struct Case {
    std::string bytes;
    CodePoints points;
  };
  // The NUL case passes its length, since a plain literal would end at the NUL. As a worked case,
  // E2 82 AC carries the bits 2, 02 and 2C, and 0x2000 + 0x80 + 0x2C is 0x20AC.
  const Case cases[] = {
      {"", {}},
      {std::string("A\0", 2), {0x41, 0}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"a\xC3\xA9z", {0x61, 0xE9, 0x7A}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_to_codepoints(c.bytes), c.points) << c.bytes;
    EXPECT_EQ(codepoints_to_utf8(c.points), c.bytes) << c.bytes;
  }
}

TEST(Utf8, EachFailureKindAndWhichWins) {
  struct Case {
    std::string bytes;
    ErrorCode code;
  };
  // The overlong cases hold values that fit a shorter form: C1 BF would be 0x7F, and F0 8F BF BF
  // would be 0xFFFF. The code point cases are well formed but out of range: ED A0 80 is the
  // surrogate 0xD800, and F4 90 80 80 is 0x110000.
  const Case cases[] = {
      {"\x80", ErrorCode::invalid_utf8_sequence},
      {"\xF8\x80\x80\x80", ErrorCode::invalid_utf8_sequence},
      {"\xFF", ErrorCode::invalid_utf8_sequence},
      {"\xC3", ErrorCode::truncated_utf8_sequence},
      // Truncation wins even though 0x82 is a valid continuation byte.
      {"\xE2\x82", ErrorCode::truncated_utf8_sequence},
      // ... and over a bad continuation byte that is present.
      {"\xE2\x41", ErrorCode::truncated_utf8_sequence},
      {"\xC3\x28", ErrorCode::invalid_utf8_continuation},
      {"\xE2\x41\x82", ErrorCode::invalid_utf8_continuation},
      {"\xC0\x80", ErrorCode::overlong_utf8_sequence},
      {"\xC1\xBF", ErrorCode::overlong_utf8_sequence},
      {"\xE0\x80\x80", ErrorCode::overlong_utf8_sequence},
      {"\xF0\x8F\xBF\xBF", ErrorCode::overlong_utf8_sequence},
      {"\xED\xA0\x80", ErrorCode::invalid_utf8_code_point},
      {"\xF4\x90\x80\x80", ErrorCode::invalid_utf8_code_point},
      {"\xF5\x80\x80\x80", ErrorCode::invalid_utf8_code_point},
      // Bad continuation is judged before the overlong test.
      {std::string("\xC0\x00", 2), ErrorCode::invalid_utf8_continuation},
      // The first failure in byte order decides.
      {"\xC0\x80\xFF", ErrorCode::overlong_utf8_sequence},
      {"ok\xFF\xC3", ErrorCode::invalid_utf8_sequence},
  };
  for (const Case& c : cases) {
    // The inputs are not valid UTF-8, so they are printed in escaped form to keep the failure
    // message readable.
    EXPECT_EQ(code_of_decoding(c.bytes), c.code)
        << "input bytes: " << ::testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, EncodingAcceptsSurrogatesButNotPastTheLastCodePoint) {
  // Surrogates do not round-trip: the encoder writes ED A0 80 for 0xD800, while the decoder
  // rejects those same bytes with invalid_utf8_code_point.
  EXPECT_EQ(codepoints_to_utf8({0xD800}), "\xED\xA0\x80");
  EXPECT_EQ(codepoints_to_utf8({0xDFFF}), "\xED\xBF\xBF");
  try {
    // The valid 0x41 in front shows that one bad code point fails the whole call, with no partial
    // result returned.
    codepoints_to_utf8({0x41, 0x110000});
    ADD_FAILURE() << "0x110000 encoded";
  } catch (const RavelinError& e) {
    EXPECT_EQ(e.code(), ErrorCode::invalid_unicode_code_point);
  }
}

TEST(Utf8, HasNonAscii) {
  EXPECT_FALSE(has_non_ascii(""));
  // 0x7F is the last ASCII value, and the explicit length carries the check past the embedded NUL.
  // A lone 0x80 below counts as non-ASCII although it is not valid UTF-8.
  EXPECT_FALSE(has_non_ascii(std::string("a\0\x7F", 3)));
  EXPECT_TRUE(has_non_ascii("ab\x80"));
  EXPECT_TRUE(has_non_ascii("\xC3\xA9"));
}

// The URL Standard's forbidden domain code points, and nothing else.
TEST(Ascii, ForbiddenDomainCodePoints) {
  const std::string listed = "#%/:<>?@[\\]^|";
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // The cp < 0x80 test must come before the cast: 0x123 narrowed to a char would be 0x23, '#',
    // and wrongly be expected as forbidden.
    const bool forbidden =
        cp <= 0x20 || cp == 0x7F || (cp < 0x80 && listed.find(static_cast<char>(cp)) != std::string::npos);
    // Fatal, so that a broken classifier stops at the first mismatch instead of reporting up to a
    // million of them.
    ASSERT_EQ(is_forbidden_domain_code_point(cp), forbidden) << cp;
  }
}

struct TestScratch {
  ScratchBlock<char> block;
  std::string text;  // a string keeps its buffer when an empty one is assigned
  bool leased = false;
  static constexpr std::size_t kept_bytes = 1 << 16;
  // Counts the string's capacity and not its size, because a cleared string can still hold a large
  // buffer.
  std::size_t bytes_held() const noexcept { return block.bytes_held() + text.capacity(); }
};

void give(TestScratch& scratch, std::size_t bytes) {
  scratch.block.grow(bytes, nullptr, 0);
}

// The thread's scratch outlives a call unless it grew past the limit, and a
// lease taken inside another never shares its buffers.
TEST(Scratch, KeptBetweenCallsUpToTheLimitAndNeverShared) {
  // Only the address is kept, for comparison with a later lease. The scopes depend on their order:
  // each one ends its lease and leaves a state that the next one checks.
  const char* kept = nullptr;
  {
    const ScratchLease<TestScratch> outer;
    give(*outer, 4096);
    kept = outer->block.data.get();
    const ScratchLease<TestScratch> inner;
    EXPECT_NE(&*inner, &*outer);
    // A capacity of zero shows that the nested lease got fresh scratch and not the 4096 bytes just
    // given to the outer one.
    EXPECT_EQ(inner->block.capacity, 0u);
    give(*inner, TestScratch::kept_bytes + 1);  // its own, freed with it
  }
  {
    const ScratchLease<TestScratch> again;
    // The same address means the 4096-byte block survived, untouched by the nested lease that grew
    // past the limit.
    EXPECT_EQ(again->block.data.get(), kept);
    give(*again, TestScratch::kept_bytes + 1);
  }
  {
    const ScratchLease<TestScratch> after;
    EXPECT_EQ(after->block.capacity, 0u);
    EXPECT_FALSE(after->block.data);
    // The text ends up empty but its buffer stays above the limit, so a lease that judged by size
    // would keep it.
    after->text.assign(TestScratch::kept_bytes + 1, 'a');
    after->text.clear();
  }
  const ScratchLease<TestScratch> last;
  // The bound is not zero because an empty std::string may report the capacity of its built-in
  // small buffer.
  EXPECT_LT(last->text.capacity(), 64u);
}

namespace {

// Binary mode keeps the bytes as they are on disk, and a file that cannot be opened gives an empty
// string.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The versions as the table generator lists them: its one list.
std::vector<std::string> generator_versions() {
  const std::string script =
      read_file(std::string(RAVELIN_SOURCE_DIR) + "/tools/unicode_tables/generate.py");
  // The leading newlines tie both searches to the start of a line, so a closing parenthesis inside
  // an entry's line does not end the list.
  const std::size_t start = script.find("\nVERSIONS = (");
  const std::size_t end = script.find("\n)", start);
  const std::string list = script.substr(start, end - start);
  // An entry such as ("17.0.0", "u17") matches, and the first group captures 17.0.0. Matches are
  // taken in file order, which the comparison with the registry relies on.
  const std::regex entry("\\(\"([0-9]+\\.[0-9]+\\.[0-9]+)\", \"u[0-9_]+\"\\)");
  std::vector<std::string> versions;
  for (auto it = std::sregex_iterator(list.begin(), list.end(), entry);
       it != std::sregex_iterator(); ++it) {
    versions.push_back((*it)[1]);
  }
  return versions;
}

}  // namespace

// Adding a version is one line in the generator: the generated list, the
// registry R sees, the tables' own version, the committed units and the
// Makevars object list must all follow it.
TEST(UnicodeVersions, GeneratorRegistryTablesAndBuildAgree) {
  const std::vector<std::string> listed = generator_versions();
  ASSERT_FALSE(listed.empty()) << "no VERSIONS list found in generate.py";
  std::vector<std::string> expanded;
// Expands the generated list directly, so a stale header is told apart from a fault in the
// registry's functions.
#define RAVELIN_TEST_VERSION(NS, ID, TEXT) expanded.push_back(TEXT);
  RAVELIN_UNICODE_VERSIONS(RAVELIN_TEST_VERSION)
#undef RAVELIN_TEST_VERSION
  EXPECT_EQ(expanded, listed) << "src/unicode/generated is stale: run make tables";

  const std::string makevars = read_file(std::string(RAVELIN_SOURCE_DIR) + "/src/Makevars");
  // Fatal because the loop runs to listed.size() and unicode_version_at does not check its index.
  ASSERT_EQ(unicode_version_count(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const UnicodeVersion version = unicode_version_at(i);
    // The registry looks up an enumerator by using its value as an index, so this equality has to
    // hold.
    EXPECT_EQ(static_cast<std::size_t>(version), i);
    EXPECT_EQ(unicode_version_string(version), listed[i]);
    EXPECT_EQ(table_reported_version(version), listed[i]);
    UnicodeVersion parsed = unicode_version_at(0);
    ASSERT_TRUE(unicode_version_from_string(listed[i].c_str(), parsed)) << listed[i];
    EXPECT_EQ(parsed, version);
    // Version 17.0.0 gives the unit name unicode_17_0_0, which must exist as a source file and be
    // listed as an object in Makevars.
    std::string unit = "unicode_" + listed[i];
    std::replace(unit.begin(), unit.end(), '.', '_');
    EXPECT_TRUE(std::ifstream(std::string(RAVELIN_SOURCE_DIR) + "/src/unicode/generated/" +
                              unit + ".cpp")
                    .good())
        << unit;
    EXPECT_NE(makevars.find("unicode/generated/" + unit + ".o"), std::string::npos) << unit;
  }
  // The generator's list must end with the newest version, since the default is expected to be its
  // last entry.
  EXPECT_EQ(default_unicode_version, unicode_version_at(listed.size() - 1));
  // The count itself is the first value past the last enumerator; -1 below tests the other end.
  const auto outside = static_cast<UnicodeVersion>(listed.size());
  EXPECT_STREQ(unicode_version_string(outside), "");
  EXPECT_STREQ(table_reported_version(outside), "");
  EXPECT_STREQ(table_reported_version(static_cast<UnicodeVersion>(-1)), "");
}

TEST(UnicodeVersions, OnlyExactTextsAreVersions) {
  for (const char* text : {"16.0", "17", "17.0.0 ", " 17.0.0", "v17.0.0", "", "NA"}) {
    // The enumeration has a fixed underlying type, so 7 can be held whether or not it names a
    // version. It serves as a marker that a failed parse must leave alone.
    auto v = static_cast<UnicodeVersion>(7);
    EXPECT_FALSE(unicode_version_from_string(text, v)) << text;
    EXPECT_EQ(static_cast<int>(v), 7) << "out changed for " << text;
  }
}
