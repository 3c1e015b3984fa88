#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ascii_host.hpp"
#include "host/normalize.hpp"
#include "support/host_reference.hpp"
#include "support/sizing.hpp"
#include "support/versions.hpp"
#include "unicode/tables.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;

namespace {

constexpr UnicodeVersion v16 = UnicodeVersion::v16_0_0;
constexpr UnicodeVersion v17 = UnicodeVersion::v17_0_0;

// Options as letters: H check_hyphens, S use_std3_ascii_rules, L verify_dns_length.
NormalizeOptions options_of(const std::string& flags, UnicodeVersion version) {
  return NormalizeOptions{flags.find('H') != std::string::npos,
                          flags.find('S') != std::string::npos,
                          flags.find('L') != std::string::npos, version};
}

const std::string fails = "<fails>";

std::string outcome(const NormalizeResult& result) {
  if (!result.ok) {
    EXPECT_TRUE(result.value.empty()) << "a failed result carries text";
    return fails;
  }
  return result.value;
}

std::string run(const std::string& host, const NormalizeOptions& options) {
  return outcome(host_normalize_one(host, options));
}

struct Case {
  std::string host;
  std::string flags;
  UnicodeVersion version;
  std::string expected;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string got;
    EXPECT_NO_THROW(got = run(c.host, options_of(c.flags, c.version)));
    EXPECT_EQ(got, c.expected) << "host \"" << c.host << "\", options \"" << c.flags
                               << "\", version " << static_cast<int>(c.version);
  }
}

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(HostNormalize, Pipeline) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  // Four labels of 63 bytes and three dots: 255 bytes. Trimming gives 253 and 254.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'a');
  const std::string name254 = name253 + "a";
  run_cases({
      {"", "", v17, fails},
      {".", "", v17, fails},
      {"a..", "", v17, fails},
      {".a", "", v17, fails},
      {"a..b", "", v17, fails},
      {"a.", "", v17, "a."},
      {"Example.COM.", "", v17, "example.com."},
      {"example.com\u3002", "", v17, fails},  // only a literal '.' marks the root
      {"example.com.", "", v17, "example.com."},
      {"a\u3002b", "", v17, "a.b"},
      {"a\uFF0Eb", "", v17, "a.b"},
      {"a\uFF61b", "", v17, "a.b"},
      {"fa\u00DF.de", "", v17, "xn--fa-hia.de"},  // deviation kept
      {"\u03C2", "", v17, "xn--3xa"},
      {"XN--FA-HIA.DE", "", v17, "xn--fa-hia.de"},
      {"B\u00FCcher.de", "", v16, "xn--bcher-kva.de"},
      {"\u65E5\u672C\u8A9E.jp", "", v17, "xn--wgv71a119e.jp"},
      {"a\u00ADb.com", "", v17, "ab.com"},  // ignored
      {"\u00AD\u00AD.com", "", v17, fails},
      {"\u0130", "", v17, "xn--i-9bb"},  // mapped to i + combining dot, NFC keeps both
      {"\u2100", "", v17, "a/c"},        // maps to three code points
      {"\u2100", "S", v17, fails},
      {"xn--", "", v17, fails},
      {"xn--abc-", "", v17, fails},  // decodes to ASCII only
      {"xn---tda", "", v17, fails},  // decodes, but is not the canonical form
      {"xn--TDA", "", v17, "xn--tda"},
      {"xn--a_b-cd", "", v17, fails},
      {"xn--ib9b", "", v17, fails},  // decodes to a surrogate
      {"a\u0080b", "", v17, fails},
      {"\u2488", "", v17, fails},
      {"a\U000E0200", "", v17, fails},
      {"a\U000E0100b", "", v17, "ab"},  // variation selectors are ignored
      {"a\u00A0b.com", "", v17, "a b.com"},
      {"a\u00A0b.com", "S", v17, fails},
      {"a_b.example", "", v17, "a_b.example"},
      {"a_b.example", "S", v17, fails},
      {label63, "L", v17, label63},
      {label64, "L", v17, fails},
      {label64, "", v17, label64},
      {name253, "L", v17, name253},
      {name253 + ".", "L", v17, name253 + "."},  // the trailing dot is not counted
      {name254, "L", v17, fails},
      {name254, "", v17, name254},
      // Output lengths count the encoded form.
      {repeat("\u00FC", 57), "L", v17, "xn--tda" + std::string(56, 'a')},  // 63 bytes
      {repeat("\u00FC", 58), "L", v17, fails},
      {repeat("\u00FC", 58), "", v17, "xn--tda" + std::string(57, 'a')},
      {"a", "", ravelin_test::unknown_unicode_version, fails},
      {"a", "", static_cast<UnicodeVersion>(-1), fails},
      {"\u0C5C", "", v16, fails},  // unassigned in 16.0.0
      {"\u0C5C", "", v17, "xn--0qc"},
      {"\xC3", "", v17, fails},
      {"a\xFF", "", v17, fails},
      {"\xED\xA0\x80", "", v17, fails},
      {"\xC0\xAE", "", v17, fails},
  });
}

// One host per reason, with the label where it broke, from the library and
// from the reference alike; the unused flags stay off so that the reason is
// the one rule named.
TEST(HostNormalize, ReasonsNameTheRuleAndLabel) {
  struct Case {
    const char* host;
    const char* flags;
    HostError error;
    std::size_t label;
  };
  const Case cases[] = {
      {"", "", HostError::empty_label, 1},
      {".", "", HostError::empty_label, 1},
      {"a..b", "", HostError::empty_label, 2},
      {"a.b..", "", HostError::empty_label, 3},
      {"a.b\xE3\x80\x82", "", HostError::empty_label, 3},  // a trailing U+3002
      {"a.b\xFF.c", "", HostError::invalid_utf8, 2},
      {"a\xE3\x80\x82\xC3", "", HostError::invalid_utf8, 2},  // counted by the mapped '.'
      {"a.exa\xE2\x92\x88mple.com", "", HostError::disallowed, 2},
      {"a.b.c_d", "S", HostError::std3_disallowed, 3},
      {"xn--a.com", "", HostError::disallowed, 1},                // decodes to a control
      {"a.xn--abc-", "", HostError::invalid_punycode, 2},         // ASCII only
      {"a.xn--zz", "", HostError::invalid_punycode, 2},           // does not decode
      {"xn--bcher-KVA.de", "", HostError::none, 0},               // mapped to lower case first
      {"xn--ls8h.xn--0-ggc", "", HostError::leading_combining_mark, 2},
      {"a.xn--a-xbb", "", HostError::not_nfc, 2},
      {"ab--c.d", "H", HostError::hyphen_3_4, 1},
      {"a.b-", "H", HostError::hyphen_start_end, 2},
      {"xn--xn---3ra.com", "", HostError::xn_prefix, 1},  // decodes to xn--\u00FC
      {"xn--xn---3ra.com", "H", HostError::hyphen_3_4, 1},
      {"a.\xCC\x81x", "", HostError::leading_combining_mark, 2},
      {"a.b\xE2\x80\x8D" "c", "", HostError::joiner_context, 2},
      {"a.1\xD7\x90", "", HostError::bidi_rule, 2},
      {"1a.\xD7\x90", "", HostError::bidi_rule, 1},  // an earlier label, judged last
      {"a.b." , "", HostError::none, 0},
  };
  for (const Case& c : cases) {
    for (UnicodeVersion version : ravelin_test::every_unicode_version()) {
      const NormalizeOptions options = options_of(c.flags, version);
      const NormalizeResult result = host_normalize_one(c.host, options);
      const NormalizeResult reference = ravelin_test::host_normalize_reference(c.host, options);
      EXPECT_EQ(result.ok, c.error == HostError::none) << c.host;
      EXPECT_STREQ(host_error_name(result.error), host_error_name(c.error)) << c.host;
      EXPECT_EQ(result.error_label, c.label) << c.host;
      EXPECT_EQ(reference.error, result.error) << c.host;
      EXPECT_EQ(reference.error_label, result.error_label) << c.host;
    }
  }
  const NormalizeOptions lengths = options_of("L", v17);
  const std::string long_label = "a." + std::string(64, 'b') + ".c";
  const NormalizeResult label = host_normalize_one(long_label, lengths);
  EXPECT_EQ(label.error, HostError::label_too_long);
  EXPECT_EQ(label.error_label, 2u);
  const std::string long_unicode = "a.\xC3\xBC" + std::string(58, 'b') + ".c";  // 64 in ASCII
  EXPECT_EQ(host_normalize_one(long_unicode, lengths).error, HostError::label_too_long);
  std::string long_name;
  for (int i = 0; i < 64; ++i) long_name += "abc.";
  const NormalizeResult name = host_normalize_one(long_name, lengths);
  EXPECT_EQ(name.error, HostError::name_too_long);
  EXPECT_EQ(name.error_label, 0u);
  // Every reason has a name and the conformance codes it stands for.
  for (HostError error : {HostError::empty_label, HostError::bidi_rule, HostError::name_too_long}) {
    EXPECT_STRNE(host_error_conditions(error), "");
  }
}

// The Unicode form beside the ASCII one: labels decoded, mapping and NFC
// applied, the root's '.' kept; host_check_one gives both, and a rejection
// is the same for both forms.
TEST(HostNormalize, UnicodeForm) {
  struct Case {
    const char* host;
    const char* flags;
    const char* ascii;
    const char* unicode;
  };
  const Case cases[] = {
      {"www.Example.COM", "HSL", "www.example.com", "www.example.com"},
      {"xn--bcher-kva.de.", "HSL", "xn--bcher-kva.de.", "b\u00FCcher.de."},
      {"B\u00DCcher.DE", "HSL", "xn--bcher-kva.de", "b\u00FCcher.de"},
      {"XN--BCHER-KVA.xn--p1ai", "", "xn--bcher-kva.xn--p1ai", "b\u00FCcher.\u0440\u0444"},
      {"e\u0301\uFF0Ecom", "", "xn--9ca.com", "\u00E9.com"},
      {"xn--a_-yka.example", "", "xn--a_-yka.example", "a_\u00FC.example"},
      {"xn--abc-.com", "", nullptr, nullptr},
      {"xn--googlecomlogin-q711fta.evil.example", "", nullptr, nullptr},
      {"xn--a.example", "", nullptr, nullptr},
      {"a..b", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const NormalizeOptions options = options_of(c.flags, v17);
    const NormalizeResult ascii = host_normalize_one(c.host, options);
    const NormalizeResult unicode = host_to_unicode_one(c.host, std::strlen(c.host), options);
    const HostForms forms = host_check_one(c.host, std::strlen(c.host), options);
    EXPECT_EQ(outcome(ascii), c.ascii ? c.ascii : fails) << c.host;
    EXPECT_EQ(outcome(unicode), c.unicode ? c.unicode : fails) << c.host;
    EXPECT_EQ(unicode.error, ascii.error) << c.host;
    EXPECT_EQ(unicode.error_label, ascii.error_label) << c.host;
    EXPECT_EQ(forms.ok, ascii.ok) << c.host;
    EXPECT_EQ(forms.ascii, ascii.value) << c.host;
    EXPECT_EQ(forms.unicode, unicode.value) << c.host;
    EXPECT_EQ(forms.error, ascii.error) << c.host;
  }
  // The checks that read the ASCII form still decide: 60 letters and a
  // u-umlaut are 64 bytes in ASCII.
  const std::string long_label = "\u00FC" + std::string(60, 'b');
  const NormalizeResult unicode =
      host_to_unicode_one(long_label.data(), long_label.size(), options_of("L", v17));
  EXPECT_FALSE(unicode.ok);
  EXPECT_EQ(unicode.error, HostError::label_too_long);
  const NormalizeOptions unknown{false, false, false, ravelin_test::unknown_unicode_version};
  EXPECT_FALSE(host_to_unicode_one("a", 1, unknown).ok);
  EXPECT_FALSE(host_check_one("a", 1, unknown).ok);
}

// The *_into calls with one pair of buffers for a run of hosts: a form
// reported as the text must be the text, and a written one must not keep
// anything of the host before it, long or short.
TEST(HostNormalize, IntoCallsReuseTheirBuffers) {
  const std::string hosts[] = {
      std::string(300, 'a') + ".\u00FC" + std::string(200, 'b'),
      "xn--bcher-kva.de",
      "b\u00FCcher.xn--p1ai",
      "b\u00FCcher.de.",
      "xn--p1ai.b\u00FCcher",
      "B\u00FCcher.de",
      "www.Example.COM",
      "example.com",
      "a_b.example.",
      "xn--abc-.com",
      "e\u0301.com",
      "",
  };
  std::string ascii_buffer = "left over";
  std::string unicode_buffer = "left over";
  for (const std::string& flags : {std::string(), std::string("HSL")}) {
    const NormalizeOptions options = options_of(flags, v17);
    for (const std::string& host : hosts) {
      const HostForms want = host_check_one(host.data(), host.size(), options);
      const auto form = [&host](bool is_text, const std::string& buffer) {
        return is_text ? host : buffer;
      };
      HostOutcome got = host_normalize_into(host.data(), host.size(), options, ascii_buffer);
      EXPECT_EQ(got.ok, want.ok) << host;
      EXPECT_EQ(got.error, want.error) << host;
      if (want.ok) EXPECT_EQ(form(got.ascii_is_text, ascii_buffer), want.ascii) << host;
      got = host_to_unicode_into(host.data(), host.size(), options, unicode_buffer);
      EXPECT_EQ(got.error_label, want.error_label) << host;
      if (want.ok) EXPECT_EQ(form(got.unicode_is_text, unicode_buffer), want.unicode) << host;
      got = host_check_into(host.data(), host.size(), options, ascii_buffer, unicode_buffer);
      EXPECT_EQ(got.ok, want.ok) << host;
      if (!want.ok) continue;
      EXPECT_EQ(form(got.ascii_is_text, ascii_buffer), want.ascii) << host;
      EXPECT_EQ(form(got.unicode_is_text, unicode_buffer), want.unicode) << host;
    }
  }
  // An unchanged host is only reported, in both forms.
  const HostOutcome same =
      host_check_into("xn--bcher-kva.de", 16, options_of("", v17), ascii_buffer, unicode_buffer);
  EXPECT_TRUE(same.ascii_is_text);
  EXPECT_FALSE(same.unicode_is_text);
  EXPECT_TRUE(same.text_is_ascii);
  const std::string unicode = "b\u00FCcher.de";
  const HostOutcome readable =
      host_to_unicode_into(unicode.data(), unicode.size(), options_of("", v17), unicode_buffer);
  EXPECT_TRUE(readable.unicode_is_text);
  EXPECT_FALSE(readable.text_is_ascii);
}

// The URL rules: what browsers refuse in a host, typed, mapped or decoded,
// is rejected with its own reason; off, the results are UTS #46's.
TEST(HostNormalize, UrlRules) {
  struct Case {
    const char* host;
    const char* flags;  // as options_of, plus U for url_rules
    const char* ascii;  // nullptr: rejected
    HostError error;
    std::size_t label;
  };
  const Case cases[] = {
      {"a b.com", "U", nullptr, HostError::forbidden_code_point, 1},
      {"a b.com", "", "a b.com", HostError::none, 0},
      {"evil.com\uFF0Fgoogle.com", "U", nullptr, HostError::forbidden_code_point, 2},
      {"evil.com\uFF0Fgoogle.com", "", "evil.com/google.com", HostError::none, 0},
      {"accounts.google.com\uFF20evil.example", "U", nullptr, HostError::forbidden_code_point, 3},
      {"xn--a@-yka.example", "U", nullptr, HostError::forbidden_code_point, 1},
      {"xn--a@-yka.example", "", "xn--a@-yka.example", HostError::none, 0},
      {"b\u00FCcher.de:8080", "U", nullptr, HostError::forbidden_code_point, 2},
      {"a\x01" "b.com", "U", nullptr, HostError::forbidden_code_point, 1},
      {"a\x7F.com", "U", nullptr, HostError::forbidden_code_point, 1},
      {"_dmarc.Example.com", "U", "_dmarc.example.com", HostError::none, 0},
      {"a~b.example", "U", "a~b.example", HostError::none, 0},
      // The other rules come first: STD3 refuses the space itself.
      {"a b.com", "SU", nullptr, HostError::std3_disallowed, 1},
      // A rule broken earlier in the text decides.
      {"xn--abc-.a b", "U", nullptr, HostError::forbidden_code_point, 2},
  };
  for (const Case& c : cases) {
    const std::string flags = c.flags;
    NormalizeOptions options = options_of(flags, v17);
    options.url_rules = flags.find('U') != std::string::npos;
    const std::size_t size = std::strlen(c.host);
    const HostForms forms = host_check_one(c.host, size, options);
    EXPECT_EQ(forms.ok, c.ascii != nullptr) << c.host;
    if (c.ascii != nullptr) EXPECT_EQ(forms.ascii, c.ascii) << c.host;
    EXPECT_EQ(forms.error, c.error) << c.host;
    EXPECT_EQ(forms.error_label, c.label) << c.host;
    const HostForms reference = ravelin_test::host_forms_reference(c.host, options);
    EXPECT_EQ(reference.error, c.error) << c.host;
    EXPECT_EQ(reference.error_label, c.label) << c.host;
    EXPECT_EQ(host_normalize_one(c.host, size, options).error, c.error) << c.host;
  }
  EXPECT_STREQ(host_error_name(HostError::forbidden_code_point), "forbidden_code_point");
}

TEST(HostNormalize, LabelChecks) {
  run_cases({
      // Joiners: a virama before, or the joining context around U+200C.
      {"\u0915\u094D\u200C\u0937", "", v17, "xn--11b2ezcs70k"},
      {"\u0915\u200C\u0937", "", v17, fails},
      {"\u0915\u094D\u200D\u0937", "", v17, "xn--11b2ezcw70k"},
      {"\u0628\u200C\u0627", "", v17, "xn--mgbb899q"},
      {"\u0627\u200C\u0628", "", v17, fails},
      {"\u0628\u064B\u200C\u064B\u0627", "", v17, "xn--mgbb9ha8704a"},
      {"\u0628\u200C\u064B", "", v17, fails},
      {"\u0628\u0640\u200C\u0627", "", v17, fails},  // Join_Causing is not Dual_Joining
      {"\u200Ca", "", v17, fails},
      {"\u200Da", "", v17, fails},
      {"a\u200Db", "", v17, fails},
      {"\u0628\u200C", "", v17, fails},
      {"\u0628\u200C\u200C\u0627", "", v17, fails},
      // Hyphens, only with check_hyphens.
      {"-a", "H", v17, fails},
      {"a-", "H", v17, fails},
      {"ab--c", "H", v17, fails},
      {"abc--", "H", v17, fails},
      {"a--b", "H", v17, "a--b"},
      {"-a", "", v17, "-a"},
      {"a-", "", v17, "a-"},
      {"ab--c", "", v17, "ab--c"},
      {"abc--", "", v17, "abc--"},
      {"-\u00FC", "H", v17, fails},
      {"-\u00FC", "", v17, "xn----eha"},
      {"xn----eha", "H", v17, fails},  // decoded form starts with '-'
      {"xn--bcher-kva", "H", v17, "xn--bcher-kva"},
      // Leading combining mark.
      {"\u0300", "", v17, fails},
      {"\u0300a", "", v17, fails},
      {"b.\u0301a", "", v17, fails},
      {"a\u0301", "", v17, "xn--1ca"},
      // Decoded labels: NFC and status.
      {"xn--a-xbb", "", v17, fails},
      {"xn--0ca", "", v17, "xn--0ca"},
      {"xn--3ba", "", v17, fails},
      // STD3 ASCII rule.
      {"a_b", "S", v17, fails},
      {"a b", "S", v17, fails},
      {"a!b", "S", v17, fails},
      {"a.b-c9", "S", v17, "a.b-c9"},
      {"a!b", "", v17, "a!b"},
      {"a\x01" "b", "", v17, "a\x01" "b"},
      {"a\x01" "b", "S", v17, fails},
      {std::string("a\0b", 3), "", v17, std::string("a\0b", 3)},
      {std::string("a\0b", 3), "S", v17, fails},
  });
}

TEST(HostNormalize, BidiRule) {
  run_cases({
      {"123.com", "", v17, "123.com"},
      {"abc.\u05D0", "", v17, "abc.xn--4db"},
      {"123.\u05D0", "", v17, fails},
      {"a!.\u05D0", "", v17, fails},
      {"a!.com", "", v17, "a!.com"},
      {"\u05D0" "1", "", v17, "xn--1-zhc"},
      {"\u05D0\u0660", "", v17, "xn--4db20a"},
      {"\u05D0" "0\u0660", "", v17, fails},
      {"\u05D0\u06F0", "", v17, "xn--4db09c"},
      {"\u05D0\u0300", "", v17, "xn--ksa35l"},
      {"\u0915\u0941.\u05D0", "", v17, "xn--11b2g.xn--4db"},
      {"\u05D0" "a", "", v17, fails},
      {"a\u05D0", "", v17, fails},
      {"\u05D0 ", "", v17, fails},
      {"\u05D0\u202B", "", v17, fails},
      {"\u0660", "", v17, fails},  // AN cannot start a label
      {"\u0628\u0644\u0639", "", v16, "xn--ngb8a6a"},
      // Right-to-left text that only decoding reveals.
      {"123.xn--4db", "", v17, fails},
      {"abc.xn--4db", "", v17, "abc.xn--4db"},
      // Labels before the first right-to-left one are held to the rule too,
      // "xn--" labels in their decoded form: U+1F4A9 is ON, which cannot
      // start a label of such a host, and U+00FC is L.
      {"xn--ls8h.abc", "", v17, "xn--ls8h.abc"},
      {"xn--ls8h.xn--4db", "", v17, fails},
      {"\U0001F4A9.abc.\u05D0", "", v17, fails},
      {"xn--bcher-kva.\u05D0.123", "", v17, fails},
      {"xn--bcher-kva.abc.\u05D0", "", v17, "xn--bcher-kva.abc.xn--4db"},
  });
}

TEST(HostNormalize, VersionDifference) {
  run_cases({
      {"a\u0C5C.example", "", v16, fails},
      {"a\u0C5C.example", "", v17, "xn--a-s7e.example"},
      {"xn--0qc", "", v16, fails},  // decoded status is checked too
      {"xn--0qc", "", v17, "xn--0qc"},
  });
}

// 15.1.0's table gives STD3 statuses to what 16.0.0 calls valid or mapped.
// Under the STD3 rules such a code point is kept at mapping and judged after
// NFC, so that both versions answer alike, reason and label included: '='
// and U+0338 compose to U+2260, which is valid, while U+037E, kept, becomes
// ';' in NFC and is refused.
TEST(HostNormalize, Std3StatusesAreJudgedAfterNfc) {
  struct Case {
    const char* host;
    const char* flags;
    const char* expected;
    HostError error;
    std::size_t label;
  };
  const Case cases[] = {
      {"=\u0338\u1899>\u0338.\uC1A3-\u1874\u2D00", "S",
       "xn--jbf911clb.xn----p9j493ivi4l", HostError::none, 0},
      {"a.<\u0338", "S", "a.xn--gdh", HostError::none, 0},
      {"a.b.c_d", "S", "<fails>", HostError::std3_disallowed, 3},
      {"a.b\u00A0c", "S", "<fails>", HostError::std3_disallowed, 2},  // kept, not a space
      {"a.b\u00A0c", "", "a.b c", HostError::none, 0},
      {"a.\u2474", "S", "<fails>", HostError::std3_disallowed, 2},    // parenthesized one
      {"a.\u2474", "", "a.(1)", HostError::none, 0},
      {"a.\u037E", "S", "<fails>", HostError::std3_disallowed, 2},    // NFC gives ';'
      {"-a.b_\u2488", "SH", "<fails>", HostError::disallowed, 2},    // mapping refuses first
      {"-a.b_c", "SH", "<fails>", HostError::hyphen_start_end, 1},
      {"a_\u00FC.\u00A0", "S", "<fails>", HostError::std3_disallowed, 1},
      {"xn--a-ecp.ru", "S", "<fails>", HostError::disallowed, 1},  // decodes to a\u2488
  };
  for (const Case& c : cases) {
    for (const UnicodeVersion version : {UnicodeVersion::v15_1_0, UnicodeVersion::v16_0_0}) {
      const NormalizeOptions options = options_of(c.flags, version);
      const NormalizeResult result = host_normalize_one(c.host, options);
      const std::string where = std::string(c.host) + " under " + unicode_version_string(version);
      EXPECT_EQ(outcome(result), c.expected) << where;
      EXPECT_STREQ(host_error_name(result.error), host_error_name(c.error)) << where;
      EXPECT_EQ(result.error_label, c.label) << where;
      const NormalizeResult reference = ravelin_test::host_normalize_reference(c.host, options);
      EXPECT_EQ(reference.value, result.value) << where;
      EXPECT_EQ(reference.error, result.error) << where;
      EXPECT_EQ(reference.error_label, result.error_label) << where;
    }
  }
}

TEST(HostNormalize, BadInputFailsWithoutThrowing) {
  const std::vector<std::string> hosts = {
      "\x80",
      "a\xC3(",
      "\xF4\x90\x80\x80",
      "\xF8\x88\x80\x80\x80",
      "\u0301",
      "\u0301.com",
      "a.\u0301",
      ".",
      "..",
      "a...",
      "\uFFFD",
      "\U0010FFFF",
      "xn--" + std::string(2000, 'a'),
      std::string(1 << 20, '.'),
      repeat("\u0301", 1 << 18),
      repeat("\u00FC", 1 << 18) + "\u0080",
  };
  for (const std::string& host : hosts) {
    for (const char* flags : {"", "HSL"}) {
      for (UnicodeVersion version : ravelin_test::every_unicode_version()) {
        EXPECT_EQ(run(host, options_of(flags, version)), fails)
            << "host of " << host.size() << " bytes, options \"" << flags << "\"";
      }
    }
  }
}

TEST(HostNormalize, MegabyteHosts) {
  const std::string ascii = repeat(std::string(63, 'a') + ".", 1 << 14);  // 1 MB
  EXPECT_EQ(run(ascii, options_of("", v17)), ascii);
  EXPECT_EQ(run(ascii, options_of("L", v17)), fails);
  // One label of 500,000 distinct-enough non-ASCII code points.
  std::string cjk;
  for (std::uint32_t i = 0; i < 350000; ++i) append_utf8(cjk, 0x4E00 + i % 20000);
  const std::string encoded = run(cjk, options_of("", v17));
  EXPECT_EQ(encoded.compare(0, 4, "xn--"), 0);
  // Re-normalising refuses it: the decoder limits "xn--" labels to 1024 bytes.
  EXPECT_EQ(run(encoded, options_of("", v17)), fails);
  EXPECT_EQ(run(cjk, options_of("L", v17)), fails);
}

TEST(HostNormalize, Idempotent) {
  // The encoder keeps every ASCII character of a label and the decoder takes
  // every one back, so an output with such a label normalises to itself.
  run_cases({
      {"a_\u00FC", "", v17, "xn--a_-yka"},
      {"xn--a_-yka", "", v17, "xn--a_-yka"},
      {"a?\u00FC", "", v16, "xn--a?-yka"},
      {"xn--a?-yka", "", v16, "xn--a?-yka"},
      {"a_\u00FC", "S", v17, fails},
      {"xn--a_-yka", "S", v17, fails},
  });

  const std::vector<std::string> pieces = {
      "a", "b", "x", "n", "z", "Q", "0", "7", "-", "-", ".", ".", "\u00FC", "\u00DF", "\u03C2",
      "\u65E5", "\u05D0", "\u0627", "\u0628", "\u0660", "\u06F0", "\u0301", "\u0300",
      "\u0327", "\u094D", "\u0915", "\u200C", "\u200D", "\u00AD", "\u3002", "_", " ", "!",
      "xn--", "xn--tda", "xn--fa-hia", "XN--4DB", "\u1100", "\u1161", "\u11A8", "\uAC00",
      "\u212B", "\u00C5", "\u0130", "\uFB01", "\u2100", "\u0C5C", "\u00A0", "\uFF21",
      "\u0340", "\u0F73", "\u1E9E"};
  std::mt19937 random(461);
  int normalised = 0;
  int kept_ascii = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string host;
    const int count = 1 + static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) host += pieces[random() % pieces.size()];
    const NormalizeOptions options =
        options_of(std::string(random() % 2 ? "H" : "") + (random() % 2 ? "S" : "") +
                       (random() % 2 ? "L" : ""),
                   unicode_version_at(random() % unicode_version_count()));
    const NormalizeResult first = host_normalize_one(host, options);
    if (!first.ok) continue;
    ++normalised;
    const NormalizeResult second = host_normalize_one(first.value, options);
    ASSERT_TRUE(second.ok) << "host \"" << host << "\" gives \"" << first.value << "\"";
    ASSERT_EQ(second.value, first.value) << "host \"" << host << "\"";
    if (first.value.find("xn--") != std::string::npos &&
        first.value.find_first_of("_ !") != std::string::npos) {
      ++kept_ascii;
    }
  }
  EXPECT_GT(normalised, 4000);
  EXPECT_GT(kept_ascii, 0);
}

TEST(HostNormalize, AsciiFastPathMatchesPipeline) {
  std::vector<std::string> hosts = {
      "", ".", "..", "a", "a.", "a..", ".a", "a.b.", "A.B.", "-", "--", "a-", "-a", "ab--c",
      "abc--", "a--b", "xn--", "xn--tda", "XN--TDA", "Xn--tda", "xN--tda", "xn-a", "x--n",
      "xn--abc-", "ab--", "0", "0.0.0.0", "123.com", "a_b", "a b", "a\x7F", "a!", "\x01",
      std::string(63, 'a'), std::string(64, 'a'), std::string(63, 'a') + ".",
      std::string(64, 'Z') + ".",
  };
  for (std::size_t length : {251, 252, 253, 254, 255}) {
    std::string name;
    while (name.size() < length) name += name.size() % 64 == 63 ? '.' : 'a';
    if (name.back() == '.') name.back() = 'b';
    hosts.push_back(name);
    hosts.push_back(name + ".");
  }
  std::mt19937 random(99);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCXNZ0123456789--..xn";
  const std::string rare = "_ !\x7F\x01\xC3";
  for (int i = 0; i < ravelin_test::random_cases(20000); ++i) {
    std::string host;
    const std::size_t length = random() % (i % 50 == 0 ? 300 : 20);
    for (std::size_t k = 0; k < length; ++k) {
      if (random() % 200 == 0) {
        host += rare[random() % rare.size()];
      } else if (random() % 30 == 0) {
        host += "xn--";
      } else {
        host += alphabet[random() % alphabet.size()];
      }
    }
    hosts.push_back(host);
  }
  int taken = 0;
  for (const std::string& host : hosts) {
    for (int flags = 0; flags < 8; ++flags) {
      for (UnicodeVersion version : ravelin_test::every_unicode_version()) {
        const NormalizeOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                       version};
        const AsciiHostVerdict verdict =
            ascii_host_verdict(host.data(), host.size(), ascii_host_rules(options));
        if (verdict == AsciiHostVerdict::other) continue;
        ++taken;
        std::string fast = host;
        if (verdict == AsciiHostVerdict::lowered) lower_ascii(host.data(), host.size(), &fast[0]);
        const NormalizeResult general = ravelin_test::host_normalize_reference(host, options);
        ASSERT_TRUE(general.ok) << "host \"" << host << "\", flags " << flags;
        ASSERT_EQ(fast, general.value) << "host \"" << host << "\", flags " << flags;
      }
    }
  }
  EXPECT_GT(taken, ravelin_test::random_cases(50000));
}

}  // namespace
