// Hosts read as browsers read a special URL's host (url_rules): the URL
// Standard's own domain-to-ASCII tests, every case, and tables written from
// its host parser's steps.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "host/normalize.hpp"
#include "support/versions.hpp"

using namespace ravelin;

namespace {

// The three leading flags start off and only the URL rules are switched on. Each call returns a
// fresh value, so a test can change a flag on its copy, as FlagsStillApply does, without touching
// the other tests.
NormalizeOptions url_options(UnicodeVersion version = default_unicode_version) {
  NormalizeOptions options{false, false, false, version};
  options.url_rules = true;
  return options;
}

// One case of the tests file: a host and its ASCII form, none where the
// parser fails.
struct WptCase {
  std::string input;
  // An object with no "output" key leaves this empty too, so it reads as an expected failure just
  // like an explicit null. An empty string is a different thing: a host that must succeed with
  // empty output.
  std::optional<std::string> output;
};

// Just enough JSON for the tests file: an array of strings (comments) and
// of objects whose values are strings or null.
class JsonReader {
 public:
  // The reader owns its text, so it can be built from a temporary such as text.str() and still
  // read from it later.
  explicit JsonReader(std::string text) : text_(std::move(text)) {}

  // Appends to cases and returns false at the first thing out of shape, leaving there what was
  // read up to that point. The closing bracket ends the read without being consumed, and nothing
  // after it is looked at.
  bool read_cases(std::vector<WptCase>& cases) {
    if (!expect('[')) return false;
    for (bool first = true;; first = false) {
      skip_space();
      if (peek() == ']') return true;
      // A comma is asked for before each element but the first. After a trailing comma the closing
      // bracket is no longer accepted, since the next thing must be a string or an object, so the
      // read fails.
      if (!first && !expect(',')) return false;
      skip_space();
      // A comment is parsed as a real string, not skipped up to the next quote, because an escaped
      // quote inside it would end the skip too early.
      if (peek() == '"') {
        std::string comment;
        if (!read_string(comment)) return false;
        continue;
      }
      WptCase c;
      bool has_input = false;
      if (!expect('{')) return false;
      for (bool first_key = true;; first_key = false) {
        skip_space();
        if (peek() == '}') {
          ++pos_;
          break;
        }
        if (!first_key && !expect(',')) return false;
        std::string key;
        skip_space();
        if (!read_string(key) || !expect(':')) return false;
        skip_space();
        // Stays empty for null, which is how a null output becomes an expected failure.
        std::optional<std::string> value;
        if (text_.compare(pos_, 4, "null") == 0) {
          pos_ += 4;
        } else {
          std::string s;
          if (!read_string(s)) return false;
          value = s;
        }
        // Other keys are read in full and dropped, which moves the position past them. Their
        // values must still be strings or null, or the read fails.
        if (key == "input") {
          c.input = value.value_or("");
          has_input = true;
        } else if (key == "output") {
          c.output = value;
        }
      }
      // Without an input there is nothing to run, so the whole read fails rather than testing the
      // empty host by accident.
      if (!has_input) return false;
      cases.push_back(c);
    }
  }

 private:
  // The end of the text reads as a NUL, which none of the callers look for, so their comparisons
  // fail there without a bounds check of their own.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Skips white space before looking, so callers need not do so for punctuation. On a mismatch the
  // character stays unread and the caller can give up or try something else.
  bool expect(char c) {
    skip_space();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool read_hex4(std::uint32_t& value) {
    if (pos_ + 4 > text_.size()) return false;
    value = static_cast<std::uint32_t>(std::stoul(text_.substr(pos_, 4), nullptr, 16));
    pos_ += 4;
    return true;
  }
  // Must be called with the position on the opening quote, as white space is not skipped here.
  // Bytes outside escapes are copied as they are, so UTF-8 in the file passes through unchanged,
  // and the text is appended to whatever out already holds.
  bool read_string(std::string& out) {
    if (peek() != '"') return false;
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      const char c = text_[pos_++];
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      const char e = text_[pos_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!read_hex4(cp)) return false;
          // JSON writes a code point above FFFF as two escapes, a high and a low surrogate, which
          // must be joined before encoding. For D83D DE00, the high half gives 3D shifted left by
          // 10, or F400, the low half gives 200, and with 10000 added the result is 1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            std::uint32_t low = 0;
            if (!read_hex4(low)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          // Four bytes hold the longest UTF-8 sequence. The call fills the buffer and returns the
          // length to append.
          char bytes[4];
          out.append(bytes, encode_utf8_point(cp, bytes));
          break;
        }
        // A quote, a backslash and a slash stand for themselves after a backslash.
        default: out.push_back(e);
      }
    }
    // The loop stops at a quote or at the end of the text, so a failure here means the string was
    // never closed.
    return expect('"');
  }

  std::string text_;
  // Index of the next unread byte, shared by all the helpers, which move it forward and never
  // back.
  std::size_t pos_ = 0;
};

// Turns a failure into text that carries its error name, so a comparison against an expected host
// both fails and shows why.
std::string describe(const NormalizeResult& r) {
  return r.ok ? r.value : std::string("<failure: ") + host_error_name(r.error) + ">";
}

}  // namespace

TEST(UrlRules, UrlStandardDomainToAsciiTests) {
  const std::string path = std::string(RAVELIN_WPT_DATA) + "/toascii.json";
  std::ifstream file(path);
  // The data file is optional: without it the test is skipped, not failed, and GTEST_SKIP returns
  // from the test here.
  if (!file) GTEST_SKIP() << "no URL Standard tests at " << path;
  std::stringstream text;
  text << file.rdbuf();
  std::vector<WptCase> cases;
  ASSERT_TRUE(JsonReader(text.str()).read_cases(cases)) << "cannot read " << path;
  // Guards against passing with nothing checked, since the loops below would succeed on an empty
  // array.
  ASSERT_GT(cases.size(), 30u);
  for (const UnicodeVersion version : ravelin_test::every_unicode_version()) {
    for (const WptCase& c : cases) {
      const NormalizeResult ascii = host_normalize_one(c.input, url_options(version));
      const std::string expected =
          c.output ? *c.output : std::string("<failure: any>");
      if (c.output) {
        EXPECT_TRUE(ascii.ok && ascii.value == *c.output)
            << unicode_version_string(version) << ": \"" << c.input << "\" gave "
            << describe(ascii) << ", expected " << expected;
      } else {
        // The tests file says only that a host fails, not how, so any error will do here. The
        // tables further down check the exact error.
        EXPECT_FALSE(ascii.ok) << unicode_version_string(version) << ": \"" << c.input
                               << "\" gave " << describe(ascii) << ", expected a failure";
      }
      // The Unicode form is rejected alike, and brings back the same ASCII.
      const NormalizeResult unicode = host_to_unicode_one(c.input.data(), c.input.size(), url_options(version));
      EXPECT_EQ(unicode.ok, ascii.ok) << c.input;
      // EXPECT macros carry on after a failure, so both results are checked again before the value
      // is used.
      if (unicode.ok && ascii.ok) {
        EXPECT_EQ(describe(host_normalize_one(unicode.value, url_options(version))), ascii.value)
            << c.input;
      }
    }
  }
}

namespace {

// One row of the tables below. Which fields count depends on ascii: a rejected row is checked for
// error and error_label only, and its type is not compared; an accepted row is checked for its
// forms and type, and its error fields are not.
struct UrlCase {
  const char* host;
  const char* ascii;    // nullptr: rejected
  const char* unicode;  // nullptr: as ascii
  HostType type;
  HostError error;
  // Counted from 1, as in "1.09", where the second label is at fault. It is 0 where the error
  // belongs to the host as a whole, such as too many IPv4 parts or a bad IPv6 literal.
  std::size_t error_label;
};

constexpr HostType dom = HostType::domain;
constexpr HostType v4 = HostType::ipv4;
constexpr HostType v6 = HostType::ipv6;

// Runs each row through the call that gives both forms, then holds the single-form calls to the
// same answers, so the three entry points cannot drift apart unnoticed.
void expect_url_cases(const std::vector<UrlCase>& cases) {
  for (const UrlCase& c : cases) {
    const HostForms forms = host_check_one(c.host, std::char_traits<char>::length(c.host),
                                           url_options());
    if (c.ascii == nullptr) {
      EXPECT_FALSE(forms.ok) << c.host << " gave " << forms.ascii;
      EXPECT_STREQ(host_error_name(forms.error), host_error_name(c.error)) << c.host;
      EXPECT_EQ(forms.error_label, c.error_label) << c.host;
      // A rejected host has no forms to compare, so the checks below are for accepted rows only.
      continue;
    }
    EXPECT_TRUE(forms.ok) << c.host << ": " << host_error_name(forms.error);
    EXPECT_EQ(forms.ascii, c.ascii) << c.host;
    EXPECT_EQ(forms.unicode, c.unicode != nullptr ? c.unicode : c.ascii) << c.host;
    // Compared as integers so that a failure prints plain numbers.
    EXPECT_EQ(static_cast<int>(forms.type), static_cast<int>(c.type)) << c.host;
    // The one-form calls agree with the two-form one.
    const std::size_t size = std::char_traits<char>::length(c.host);
    const NormalizeResult ascii = host_normalize_one(c.host, size, url_options());
    const NormalizeResult unicode = host_to_unicode_one(c.host, size, url_options());
    EXPECT_EQ(ascii.value, forms.ascii) << c.host;
    EXPECT_EQ(unicode.value, forms.unicode) << c.host;
    EXPECT_EQ(static_cast<int>(ascii.type), static_cast<int>(c.type)) << c.host;
    EXPECT_EQ(static_cast<int>(unicode.type), static_cast<int>(c.type)) << c.host;
    // The result is its own result.
    EXPECT_EQ(describe(host_normalize_one(forms.ascii, url_options())), forms.ascii) << c.host;
  }
}

}  // namespace

// The last label decides: if it is a number the host must be a whole IPv4 address or fail, so
// "foo.09" is an error while "09.example" is a domain. A leading 0x means hexadecimal and a
// leading 0 octal, which is why 0177 is 127 and 09 is no number.
TEST(UrlRules, Ipv4Forms) {
  // The last part fills all the bytes that the parts before it leave. In "192.168.257" it covers
  // two bytes, and 257 is 1 * 256 + 1, giving 1.1. With two parts the last must stay below
  // 16777216, and a lone part below 4294967296.
  expect_url_cases({
      {"127.0.0.1", "127.0.0.1", nullptr, v4, HostError::none, 0},
      {"0x7f.1", "127.0.0.1", nullptr, v4, HostError::none, 0},
      {"0X7F.0.0.1", "127.0.0.1", nullptr, v4, HostError::none, 0},
      {"0177.0.0.01", "127.0.0.1", nullptr, v4, HostError::none, 0},
      {"3232235777", "192.168.1.1", nullptr, v4, HostError::none, 0},
      {"192.168.257", "192.168.1.1", nullptr, v4, HostError::none, 0},
      {"192.11010305", "192.168.1.1", nullptr, v4, HostError::none, 0},
      {"1.2.3.4.", "1.2.3.4", nullptr, v4, HostError::none, 0},
      {"0x", "0.0.0.0", nullptr, v4, HostError::none, 0},
      {"4294967295", "255.255.255.255", nullptr, v4, HostError::none, 0},
      {"000000000000000000000000000000001", "0.0.0.1", nullptr, v4, HostError::none, 0},
      // Mapped to ASCII first: full-width digits and an ideographic dot.
      {"\uFF11\uFF12\uFF17\u3002\uFF10.0.1", "127.0.0.1", nullptr, v4, HostError::none, 0},
      {"%31%32%37.0.0.1", "127.0.0.1", nullptr, v4, HostError::none, 0},
      {"1.2.3.4.5", nullptr, nullptr, v4, HostError::ipv4_too_many_parts, 0},
      {"foo.09", nullptr, nullptr, v4, HostError::ipv4_non_numeric_part, 1},
      {"1.09", nullptr, nullptr, v4, HostError::ipv4_non_numeric_part, 2},
      {"xn--mhb.1", nullptr, nullptr, v4, HostError::ipv4_non_numeric_part, 1},
      {"1..2", nullptr, nullptr, v4, HostError::ipv4_non_numeric_part, 2},
      // Two trailing dots leave an empty last label: no number.
      {"1.2.3.4..", "1.2.3.4..", nullptr, dom, HostError::none, 0},
      {"256.1.1.1", nullptr, nullptr, v4, HostError::ipv4_out_of_range_part, 1},
      {"1.2.3.256", nullptr, nullptr, v4, HostError::ipv4_out_of_range_part, 4},
      {"0x100000000", nullptr, nullptr, v4, HostError::ipv4_out_of_range_part, 1},
      {"4294967296", nullptr, nullptr, v4, HostError::ipv4_out_of_range_part, 1},
      {"1.16777216", nullptr, nullptr, v4, HostError::ipv4_out_of_range_part, 2},
      // Not ending in a number: domains.
      {"09.example", "09.example", nullptr, dom, HostError::none, 0},
      {"1.2.3.4x", "1.2.3.4x", nullptr, dom, HostError::none, 0},
      {"0xg", "0xg", nullptr, dom, HostError::none, 0},
  });
}

TEST(UrlRules, Ipv6Literals) {
  expect_url_cases({
      {"[::1]", "[::1]", nullptr, v6, HostError::none, 0},
      {"[0:0::1]", "[::1]", nullptr, v6, HostError::none, 0},
      {"[::127.0.0.1]", "[::7f00:1]", nullptr, v6, HostError::none, 0},
      {"[2001:DB8:0:0:1:0:0:1]", "[2001:db8::1:0:0:1]", nullptr, v6, HostError::none, 0},
      {"[2001:db8:0:1:1:1:1:1]", "[2001:db8:0:1:1:1:1:1]", nullptr, v6, HostError::none, 0},
      {"[::ffff:192.168.0.1]", "[::ffff:c0a8:1]", nullptr, v6, HostError::none, 0},
      {"[::]", "[::]", nullptr, v6, HostError::none, 0},
      {"[::1", nullptr, nullptr, v6, HostError::ipv6_unclosed, 0},
      {"[", nullptr, nullptr, v6, HostError::ipv6_unclosed, 0},
      {"[]", nullptr, nullptr, v6, HostError::ipv6_too_few_pieces, 0},
      {"[:1::]", nullptr, nullptr, v6, HostError::ipv6_invalid_compression, 0},
      {"[1:2:3:4:5:6:7:8:9]", nullptr, nullptr, v6, HostError::ipv6_too_many_pieces, 0},
      {"[1::2::3]", nullptr, nullptr, v6, HostError::ipv6_multiple_compression, 0},
      {"[::1%25eth0]", nullptr, nullptr, v6, HostError::ipv6_invalid_code_point, 0},
      {"[1:2:3]", nullptr, nullptr, v6, HostError::ipv6_too_few_pieces, 0},
      {"[1:2:3:4:5:6:7:1.2.3.4]", nullptr, nullptr, v6, HostError::ipv4_in_ipv6_too_many_pieces, 0},
      {"[::1.2.3.04]", nullptr, nullptr, v6, HostError::ipv4_in_ipv6_invalid_code_point, 0},
      {"[::1.2.3.256]", nullptr, nullptr, v6, HostError::ipv4_in_ipv6_out_of_range_part, 0},
      {"[::1.2.3]", nullptr, nullptr, v6, HostError::ipv4_in_ipv6_too_few_parts, 0},
      // Brackets elsewhere are forbidden code points of a domain.
      {"a[::1]", nullptr, nullptr, dom, HostError::forbidden_code_point, 1},
  });
}

// The order of steps shows in the rows: escapes are decoded once, then the name is mapped, then
// checked. "a%25b.com" becomes "a%b.com" and fails on the percent sign left over, and "a%zzb.com"
// fails the same way because its escape is not one. A soft hyphen maps to nothing, so alone it
// leaves an empty host.
TEST(UrlRules, DomainsAsBrowsersReadThem) {
  expect_url_cases({
      // Empty labels and the dots that map to '.'.
      {"x..xn--zca", "x..xn--zca", "x..\u00DF", dom, HostError::none, 0},
      {"a.b.c\u3002d\u3002", "a.b.c.d.", nullptr, dom, HostError::none, 0},
      {"example.com\uFF0E", "example.com.", nullptr, dom, HostError::none, 0},
      {".a", ".a", nullptr, dom, HostError::none, 0},
      {".", ".", nullptr, dom, HostError::none, 0},
      {"..", "..", nullptr, dom, HostError::none, 0},
      {"", nullptr, nullptr, dom, HostError::empty_label, 1},
      // A host that mapping empties is empty; its root is not.
      {"\u00AD", nullptr, nullptr, dom, HostError::empty_label, 1},
      {"\u00AD.", ".", nullptr, dom, HostError::none, 0},
      // Percent escapes are decoded first.
      {"ex%41mple.com", "example.com", nullptr, dom, HostError::none, 0},
      {"b%C3%BCcher.de", "xn--bcher-kva.de", "b\u00FCcher.de", dom, HostError::none, 0},
      {"a%2eb", "a.b", nullptr, dom, HostError::none, 0},
      {"a%20b.com", nullptr, nullptr, dom, HostError::forbidden_code_point, 1},
      {"a%2fb.com", nullptr, nullptr, dom, HostError::forbidden_code_point, 1},
      {"a%25b.com", nullptr, nullptr, dom, HostError::forbidden_code_point, 1},
      {"a%zzb.com", nullptr, nullptr, dom, HostError::forbidden_code_point, 1},
      {"a%C3.com", nullptr, nullptr, dom, HostError::invalid_utf8, 1},
      // xn-- labels and bidi names.
      {"xn--bcher-kva.de", "xn--bcher-kva.de", "b\u00FCcher.de", dom, HostError::none, 0},
      {"xn--a.com", nullptr, nullptr, dom, HostError::disallowed, 1},
      {"xn--ls8h=.com", nullptr, nullptr, dom, HostError::invalid_punycode, 1},
      {"1.\u064A", "1.xn--mhb", "1.\u064A", dom, HostError::none, 0},
      {"\u064A.", "xn--mhb.", "\u064A.", dom, HostError::none, 0},
      {"\u064Aa", nullptr, nullptr, dom, HostError::bidi_rule, 1},
      {"-x.\u064A", nullptr, nullptr, dom, HostError::bidi_rule, 1},
      // Hyphens and long labels pass with the default flags.
      {"-x.ab--c", "-x.ab--c", nullptr, dom, HostError::none, 0},
      {"a b.com", nullptr, nullptr, dom, HostError::forbidden_code_point, 1},
      {"_dmarc.example.com", "_dmarc.example.com", nullptr, dom, HostError::none, 0},
  });
}

TEST(UrlRules, FlagsStillApply) {
  // verify_dns_length brings back the empty-label rule.
  NormalizeOptions strict = url_options();
  strict.verify_dns_length = true;
  EXPECT_EQ(host_normalize_one("a..b", strict).error, HostError::empty_label);
  // The length check still allows the one empty label that a trailing root dot makes.
  EXPECT_EQ(describe(host_normalize_one("a.b.", strict)), "a.b.");
  // Without the URL rules nothing of the above applies.
  NormalizeOptions plain = url_options();
  plain.url_rules = false;
  // Shapes that the URL rules accept are rejected without them: an inner empty label, a bidi name
  // with a label starting in a digit, and a trailing dot that comes from mapping.
  for (const char* host : {"a..b", "1.\u064A", "example.com\u3002"}) {
    EXPECT_FALSE(host_normalize_one(host, plain).ok) << host;
  }
  // Without the rules no address is parsed and no escape decoded, so these come back unchanged as
  // domains, even "1.2.3.4.5", which the URL rules reject.
  for (const char* host : {"0x7f.1", "1.2.3.4.5", "[0:0::1]", "ex%41mple.com"}) {
    const NormalizeResult r = host_normalize_one(host, plain);
    EXPECT_EQ(describe(r), host) << host;
    EXPECT_EQ(static_cast<int>(r.type), static_cast<int>(HostType::domain));
  }
}
