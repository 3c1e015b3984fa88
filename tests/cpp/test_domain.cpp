/*
 * Checks domain names and URL-like input through tables of inputs and expected results. A domain
 * walk splits a name into labels, judges them under the strict and DNS-length flags and hands out
 * one record for each label, converting text where a transform asks for it. Validation cases keep
 * only the walk's outcome, record cases compare its fields, and service cases check the name
 * joined again from the results. Faulty encoders and decoders stand in for the built-in codec
 * where its answers must not be taken on trust. The throwing and the reporting walk, and the two
 * URL tests, are also compared with each other over generated names.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "domain/domain.hpp"
#include "domain/service.hpp"
#include "domain/url_input.hpp"
#include "punycode/backend.hpp"
#include "punycode/punycode.hpp"
#include "support/domain_records.hpp"
#include "support/outcome.hpp"

using namespace ravelin;
using ravelin_test::outcome;
using ravelin_test::ParsedDomain;
using ravelin_test::validate_and_parse_domain;

namespace {

// Initialised before the tests run and used as a default argument just below, so it has to be
// declared ahead of validation().
const LabelBackend kBuiltIn = select_label_backend(BackendPreference::automatic);

// Runs the walk without converting anything and returns "ok" or the name of the error code, so the
// tables can state a result as plain text.
std::string validation(const std::string& domain, bool strict, bool verify,
                       const LabelBackend& backend = kBuiltIn) {
  // DomainTransform::none skips the output conversion, not the decoding check: "xn--9.com" still
  // fails here with truncated_punycode_input.
  return outcome(
      [&] { validate_and_parse_domain(domain, backend, strict, verify, DomainTransform::none); });
}

// Labels joined by '.': the 253-byte name has labels of 63, 63, 63 and 61.
std::string name_of_length(std::size_t length) {
  // Each pass adds 64 bytes, 63 letters and a dot, while that many still fit. For 253 the name
  // grows to 64, 128 and 192 and stops, since 256 would be too much; 61 letters then fill it up.
  std::string name;
  while (name.size() + 64 <= length) name += std::string(63, 'a') + ".";
  // The rest is 0 to 63 bytes, so no label exceeds 63 and only the length of the whole name can be
  // at fault. A length divisible by 64 would leave nothing to add and end the name with a dot; the
  // lengths used here, 252, 253, 254 and 300, do not.
  name += std::string(length - name.size(), 'b');
  return name;
}

// Backends that misbehave in ways the built-in codec never does.
std::string empty_text(std::string_view) { return ""; }
// Equals the proper encoding of "bücher" but for its missing prefix, so a strict comparison with
// "xn--bcher-kva" has to notice the prefix alone.
std::string no_prefix(std::string_view) { return "bcher-kva"; }
std::string plain_64(std::string_view) { return std::string(64, 'a'); }
// 67 bytes in all, 63 of them after the prefix, against the 64 bytes without a prefix that
// plain_64 gives.
std::string prefixed_63(std::string_view) { return "xn--" + std::string(63, 'a'); }
// The encoder comes first, the decoder second. Each of these backends replaces just one of the two
// and keeps the built-in function for the other, so a changed result can be traced to a single bad
// answer.
const LabelBackend kEmptyDecode{&punycode_encode_label_fallback, &empty_text, "test"};
const LabelBackend kEmptyEncode{&empty_text, &punycode_decode_label_fallback, "test"};
const LabelBackend kNoPrefix{&no_prefix, &punycode_decode_label_fallback, "test"};
const LabelBackend kPlain64{&plain_64, &punycode_decode_label_fallback, "test"};
const LabelBackend kPrefixed63{&prefixed_63, &punycode_decode_label_fallback, "test"};

}  // namespace

// Cases that break two rules at once pin down which is reported. Labels are judged from left to
// right, so "a_b.-c" fails for its underscore; within one label the hyphen rule comes before the
// character rule, so "-a_b.com" fails for its hyphen. The 1024-byte limit comes before both, and
// before UTF-8 decoding: 1100 bytes of 0xFF give label_length_limit. Changing the order of checks
// in the walk changes these results even when the same names are refused.
TEST(DomainValidation, RulesAndTheirOrder) {
  // The encoded form of this label is "xn--", the 59 letters and "-jeg": 63 bytes after the
  // prefix, the longest that passes. One more letter, in a60u, goes over.
  const std::string a59u = std::string(59, 'a') + "\u00fc";
  const std::string a60u = std::string(60, 'a') + "\u00fc";
  const struct {
    std::string domain;
    // Turns on the hyphen and character rules and the demand that an ACE label match the encoder's
    // output. "xn--bcher-KVA" decodes, but encoding again writes "kva" in lower case, so strict
    // refuses it; "xn--Bcher-kva" passes because its capital is a literal letter that the encoder
    // keeps. Empty labels, bad UTF-8, undecodable ACE labels and labels over 1024 bytes fail with
    // or without it.
    bool strict;
    // The 63-byte label and 253-byte name limits take effect only together with strict: 64 letters
    // before ".com" pass under either flag alone and fail under both. A final dot is not counted,
    // so 253 bytes plus a dot still pass.
    bool verify;
    const char* expected;
  } cases[] = {
      {"example.com", true, true, "ok"},
      {"example.com.", true, true, "ok"},
      {"", true, true, "domain_empty"},
      {"", false, false, "domain_empty"},
      {".", true, true, "domain_empty"},
      {"a..b", true, true, "domain_empty_label"},
      {".a", false, false, "domain_empty_label"},
      {"a..", true, true, "domain_empty_label"},
      {"a..-b", true, true, "domain_empty_label"},
      {"-a.com", true, true, "domain_label_hyphen"},
      {"a-.com", true, true, "domain_label_hyphen"},
      {"-a.com", false, false, "ok"},
      {"a--b.com", true, true, "ok"},
      {"a_b.com", true, true, "ascii_domain_characters"},
      {"a b.com", true, true, "ascii_domain_characters"},
      {"a_b.com", false, true, "ok"},
      {"a b.com", false, true, "ok"},
      {"a_b.-c", true, true, "ascii_domain_characters"},
      {"-a_b.com", true, true, "domain_label_hyphen"},
      {"\u00fc_.com", true, false, "ascii_domain_characters"},
      {"\u00fc_.com", false, false, "ok"},
      {"a\xC3x.com", true, true, "invalid_utf8_continuation"},
      // Label lengths.
      {std::string(63, 'a') + ".com", true, true, "ok"},
      {std::string(64, 'a') + ".com", true, true, "domain_label_too_long"},
      {std::string(64, 'a') + ".com", true, false, "ok"},
      {std::string(64, 'a') + ".com", false, true, "ok"},
      {"xn--" + std::string(60, 'a'), true, true, "domain_label_too_long"},
      {a59u + ".de", true, true, "ok"},
      {a60u + ".de", true, true, "encoded_label_too_long"},
      {a60u + ".de", true, false, "ok"},
      {a60u + ".de", false, true, "ok"},
      {std::string(1024, 'a'), true, false, "ok"},
      {std::string(1024, 'a'), false, false, "ok"},
      {std::string(1025, 'a'), false, false, "label_length_limit"},
      {std::string(1025, 'a'), true, false, "label_length_limit"},
      {"-" + std::string(1024, 'a'), true, false, "label_length_limit"},
      {"a_b." + std::string(1025, 'a'), true, false, "ascii_domain_characters"},
      {"a_b." + std::string(1025, 'a'), false, false, "label_length_limit"},
      {std::string(1100, '\xFF'), false, false, "label_length_limit"},
      // The whole name is judged before any label.
      {std::string(1025, 'a'), true, true, "domain_too_long"},
      {name_of_length(253), true, true, "ok"},
      {name_of_length(253) + ".", true, true, "ok"},
      {name_of_length(254), true, true, "domain_too_long"},
      {name_of_length(254), true, false, "ok"},
      {name_of_length(254), false, true, "ok"},
      {"-" + name_of_length(253), true, true, "domain_too_long"},
      {"_." + name_of_length(252), true, true, "domain_too_long"},
      // ACE labels: strict wants exactly what the encoder writes.
      {"xn--bcher-kva.de", true, true, "ok"},
      {"XN--bcher-kva.de", true, true, "ok"},
      {"xn--Bcher-kva.de", true, true, "ok"},
      {"xn--bcher-KVA.de", true, true, "invalid_punycode_label"},
      {"xn---tda.de", true, true, "invalid_punycode_label"},
      {"xn--abc-.de", true, true, "domain_label_hyphen"},
      {"xn--bcher-KVA.de", false, true, "ok"},
      {"xn---tda.de", false, true, "ok"},
      {"xn--abc-.de", false, true, "ok"},
      // Decoded whatever the flags.
      {"xn--9.com", true, true, "truncated_punycode_input"},
      {"xn--9.com", false, false, "truncated_punycode_input"},
      {"xn--a_b.com", false, false, "invalid_punycode_digit"},
      {"xn--a_b.com", true, true, "ascii_domain_characters"},
      {"xn--.com", false, false, "invalid_punycode_label"},
      {"xn--.com", true, true, "domain_label_hyphen"},
      {"xn--" + std::string(60, 'a'), false, false, "ok"},
      // A non-ASCII label with the prefix is encoded, not decoded.
      {"xn--\u00fc.com", false, false, "ok"},
      // Invalid UTF-8 fails in every mode.
      {"\xC3", true, true, "truncated_utf8_sequence"},
      {"\xC3.com", true, false, "truncated_utf8_sequence"},
      {"\xC3.com", false, false, "truncated_utf8_sequence"},
      {"a.\xED\xA0\x80", false, false, "invalid_utf8_code_point"},
  };
  for (const auto& c : cases) {
    // validation() returns a std::string, so this compares contents and not the address of the
    // expected literal. The message cuts the name to 40 bytes because some cases run past a
    // thousand.
    EXPECT_EQ(validation(c.domain, c.strict, c.verify), c.expected)
        << c.domain.substr(0, 40) << " (" << c.domain.size() << " bytes) strict " << c.strict
        << " verify " << c.verify;
  }
}

// Strict mode encodes the decoded label again and compares, so an empty decoding or an encoding
// without its prefix is refused there, while lenient mode lets both through. For a label that
// needs encoding, 64 bytes without a prefix exceed the limit of 63, but 67 bytes with one count as
// 63 and pass.
TEST(DomainValidation, WhatTheBackendReturnsIsChecked) {
  const struct {
    // Points at a namespace-scope constant, which outlives the table; the table owns nothing.
    const LabelBackend* backend;
    std::string domain;
    bool strict;
    bool verify;
    const char* expected;
  } cases[] = {
      {&kEmptyDecode, "xn--bcher-kva.de", true, false, "invalid_punycode_label"},
      {&kEmptyDecode, "xn--bcher-kva.de", false, false, "ok"},
      {&kNoPrefix, "xn--bcher-kva.de", true, false, "invalid_punycode_label"},
      {&kNoPrefix, "xn--bcher-kva.de", false, false, "ok"},
      // The encoded length leaves out the prefix only when there is one.
      {&kPlain64, "\u00fc.de", true, true, "encoded_label_too_long"},
      {&kPrefixed63, "\u00fc.de", true, true, "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validation(c.domain, c.strict, c.verify, *c.backend), c.expected) << c.domain;
  }
}

// The non-throwing walk gives what the throwing one gives, label records
// included, on names combining every kind of label with every flag.
TEST(DomainValidation, ReportingWalkAgreesWithThrowingWalk) {
  // The labels cover plain, hyphenated, non-ASCII, ACE, malformed and oversized text. "xn--" with
  // 1021 letters makes 1025 bytes, one over the limit that holds in all modes, and the empty label
  // produces names with a missing first or last label.
  const std::vector<std::string> labels = {
      "example", "-a", "a-", "a_b", "Bücher", "xn--bcher-kva", "xn--bcher-KVA", "xn--abc-",
      "xn--", "xn--zz9999999999", "xn--a_b", "xn---tda", std::string(64, 'a'),
      std::string(40, '\xc3') + "x", "\xff", "\xc3\xbc" + std::string(70, 'b'),
      "\xe4\xb8\xad\xe6\x96\x87\xc3\xa9\xd0\xb1\xc3\xbc\xe4\xb8\xad\xc3\xa9\xd0\xb1" + std::string(50, 'q'),
      std::string(1025, 'a'), "xn--" + std::string(1021, 'a'), "https://x/y", "a b", ""};
  // Faults of the whole name, or of a middle label, that the combinations below might not bring up
  // by themselves.
  std::vector<std::string> names = {"", ".", "a..b", name_of_length(254)};
  // Each label stands alone, before a final dot, and on either side of a good label, so the two
  // walks must agree when a failure comes first as well as after a record has been delivered.
  for (const std::string& first : labels) {
    names.push_back(first);
    names.push_back(first + ".");
    for (const std::string& second : {std::string("example"), std::string("xn--bcher-kva")}) {
      names.push_back(first + "." + second);
      names.push_back(second + "." + first);
    }
  }
  const DomainTransform transforms[] = {DomainTransform::none, DomainTransform::encode,
                                        DomainTransform::decode};
  // The 22 labels give 6 names each, which with the 4 above makes 136; two strict values, two
  // verify values and three transforms bring that to 1632 comparisons.
  for (const std::string& name : names) {
    for (const bool strict : {false, true}) {
      for (const bool verify : {false, true}) {
        for (const DomainTransform transform : transforms) {
          // Stays "ok" unless the walk throws.
          std::string thrown = "ok";
          std::string thrown_labels;
          bool thrown_dot = false;
          try {
            // The record is copied into text during the callback, so nothing depends on how long
            // its contents live. "Bücher.example" under encode becomes
            // "Bücher|xn--Bcher-kva|0010;example||1000;", the digits being the four flags in the
            // order written.
            thrown_dot = for_each_domain_label(
                name, kBuiltIn, strict, verify, transform, [&](const LabelInfo& info) {
                  thrown_labels += std::string(info.label) + "|" + info.converted + "|" +
                                   std::to_string(info.is_ascii) +
                                   std::to_string(info.has_xn_prefix) +
                                   std::to_string(info.needs_encoding) +
                                   std::to_string(info.is_ace) + ";";
                });
          } catch (const RavelinError& e) {
            // Only the library's own exception becomes a result; another type would leave the test
            // body and fail it.
            thrown = error_code_name(e.code());
          }
          std::string reported_labels;
          bool reported_dot = false;
          // Read only after the walk has returned false; on success its value has no meaning here.
          ErrorCode error{};
          const bool ok = try_for_each_domain_label(
              name, kBuiltIn, strict, verify, transform,
              [&](const LabelInfo& info) {
                reported_labels += std::string(info.label) + "|" + info.converted + "|" +
                                   std::to_string(info.is_ascii) +
                                   std::to_string(info.has_xn_prefix) +
                                   std::to_string(info.needs_encoding) +
                                   std::to_string(info.is_ace) + ";";
              },
              reported_dot, error);
          const std::string reported = ok ? "ok" : error_code_name(error);
          SCOPED_TRACE(name + " strict=" + std::to_string(strict) +
                       " verify=" + std::to_string(verify) +
                       " transform=" + std::to_string(static_cast<int>(transform)));
          EXPECT_EQ(reported, thrown);
          // After a failure only the error codes are compared. The records delivered before it and
          // the dot flag are left out, so the walks are free to differ in those.
          if (ok) {
            EXPECT_EQ(reported_labels, thrown_labels);
            EXPECT_EQ(reported_dot, thrown_dot);
          }
        }
      }
    }
  }
}

// A label's converted text is filled only when the transform applies to it: encode for labels that
// need encoding, decode for ACE labels. "xn--ü" has the prefix but is not ASCII, so it is not ACE;
// decode leaves its converted text empty, while encode gives "xn--xn---3ra". The prefix is
// recognised in capitals too, as "XN--abc-" shows.
TEST(DomainValidation, LabelRecords) {
  const struct {
    std::string domain;
    bool strict;
    DomainTransform transform;
    // A final dot is reported here and adds no empty label: "example.com." still has two records.
    bool trailing_dot;
    // label, converted, is_ascii, has_xn_prefix, needs_encoding, is_ace
    std::vector<ravelin_test::LabelRecord> labels;
  } cases[] = {
      {"example.com", true, DomainTransform::none, false,
       {{"example", "", true, false, false, false}, {"com", "", true, false, false, false}}},
      {"example.com.", true, DomainTransform::encode, true,
       {{"example", "", true, false, false, false}, {"com", "", true, false, false, false}}},
      {"EXAMPLE.Com", true, DomainTransform::decode, false,
       {{"EXAMPLE", "", true, false, false, false}, {"Com", "", true, false, false, false}}},
      {"b\u00fccher.de", true, DomainTransform::none, false,
       {{"b\u00fccher", "", false, false, true, false}, {"de", "", true, false, false, false}}},
      {"b\u00fccher.de", true, DomainTransform::encode, false,
       {{"b\u00fccher", "xn--bcher-kva", false, false, true, false},
        {"de", "", true, false, false, false}}},
      {"b\u00fccher.de", false, DomainTransform::encode, false,
       {{"b\u00fccher", "xn--bcher-kva", false, false, true, false},
        {"de", "", true, false, false, false}}},
      {"b\u00fccher.de", true, DomainTransform::decode, false,
       {{"b\u00fccher", "", false, false, true, false}, {"de", "", true, false, false, false}}},
      {"xn--bcher-kva.de", true, DomainTransform::none, false,
       {{"xn--bcher-kva", "", true, true, false, true}, {"de", "", true, false, false, false}}},
      {"xn--bcher-kva.de", true, DomainTransform::encode, false,
       {{"xn--bcher-kva", "", true, true, false, true}, {"de", "", true, false, false, false}}},
      {"xn--bcher-kva.de.", true, DomainTransform::decode, true,
       {{"xn--bcher-kva", "b\u00fccher", true, true, false, true},
        {"de", "", true, false, false, false}}},
      {"XN--abc-", false, DomainTransform::decode, false,
       {{"XN--abc-", "abc", true, true, false, true}}},
      {"xn--\u00fc", false, DomainTransform::decode, false,
       {{"xn--\u00fc", "", false, true, true, false}}},
      {"xn--\u00fc", false, DomainTransform::encode, false,
       {{"xn--\u00fc", "xn--xn---3ra", false, true, true, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    const ParsedDomain parsed =
        validate_and_parse_domain(c.domain, kBuiltIn, c.strict, true, c.transform);
    EXPECT_EQ(parsed.trailing_dot, c.trailing_dot);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(parsed.labels.size(), c.labels.size());
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      const auto& got = parsed.labels[i];
      const auto& want = c.labels[i];
      EXPECT_EQ(got.label, want.label);
      EXPECT_EQ(got.converted, want.converted);
      EXPECT_EQ(got.is_ascii, want.is_ascii);
      EXPECT_EQ(got.has_xn_prefix, want.has_xn_prefix);
      EXPECT_EQ(got.needs_encoding, want.needs_encoding);
      EXPECT_EQ(got.is_ace, want.is_ace);
    }
  }
}

// The table shows two ways to look like a URL. One of '/', '?', '#' or '@' is enough wherever it
// stands; a colon counts only when the text before it has the form of a scheme, a letter followed
// by letters, digits, '+', '-' or '.'. So "example.com:8080" is taken for a URL, while ":80",
// "1a:b" and "ex_ample:80" are not.
TEST(UrlInput, Detection) {
  const struct {
    std::string input;
    bool expected;
  } cases[] = {
      {"", false},
      {"example.com", false},
      {"b\u00fccher.de", false},
      {"a/b", true},
      {"a?b", true},
      {"a#b", true},
      {"a@b", true},
      {"s://h", true},
      {"example.com/path", true},
      {"/", true},
      {"_ @", true},
      {"mailto:x", true},
      {"a:b", true},
      {"svn+ssh:x", true},
      {"a.b-c+d:x", true},
      {"example.com:8080", true},
      {"localhost:80", true},
      {"a:", true},
      {"Z9:", true},
      {":80", false},
      {"1a:b", false},
      {"-a:b", false},
      {"ex_ample:80", false},
      {"b\u00fccher.de:80", false},
      {"\xC3\xA9:80", false},
      {"a b:80", false},
      {"example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_url_input(c.input), c.expected) << c.input;
}

// The test on the ASCII form, read from the name, says what
// looks_like_url_input says of the name once encoded: checked on every name
// of up to four pieces that encodes.
TEST(UrlInput, AsciiFormDetection) {
  // Encoding can create a scheme that the name does not have: "ü:b" becomes "xn--:b-wka", where
  // the text before the colon is now "xn--". The pieces mix such letters with scheme characters,
  // characters a scheme cannot hold, and "xn--" with "tda", which together spell an ACE label.
  const std::vector<std::string> pieces = {"a",  "Z", "1", "-", "+", ".", ":", "_",
                                           "/",  "?", "\xc3\xbc", "\xe4\xb8\xad", "xn--", "tda"};
  // Strict mode would refuse ':', '/', '?', '+' and '_' by its character rule, and the names that
  // matter most here would never be compared.
  const PunycodeService lenient(false, false);
  // Holds the names of exactly the current number of pieces; each round extends the last one. The
  // 14 pieces give 14, 196, 2744 and 38416 names, 41370 in total. The empty seed itself is tested
  // only in the table below.
  std::vector<std::string> names = {""};
  std::size_t encoded_names = 0;
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& name : names) {
      for (const std::string& piece : pieces) longer.push_back(name + piece);
    }
    names = longer;
    for (const std::string& name : names) {
      std::string encoded;
      ErrorCode error{};
      // A name that does not encode, such as "." or one with an empty label inside, has no ASCII
      // form to compare with.
      if (!lenient.try_transform_domain(name, DomainTransform::encode, encoded, error)) continue;
      ++encoded_names;
      EXPECT_EQ(ascii_form_looks_like_url(name), looks_like_url_input(encoded))
          << name << " -> " << encoded;
      // What it refuses includes all that the plain test refuses.
      if (looks_like_url_input(name)) EXPECT_TRUE(ascii_form_looks_like_url(name)) << name;
    }
  }
  // Guards against a loop that skips nearly everything and passes without having compared much.
  EXPECT_GT(encoded_names, 10000u);
  // "bücher" is written as two adjacent literals because a hex escape takes in all hex digits that
  // follow, and the 'c' of "cher" is one. In "_.ü:b" and "1.ü:b" the first label already rules out
  // a scheme, whatever the second encodes to.
  const struct {
    std::string name;
    bool expected;
  } cases[] = {
      {"\xc3\xbc:b", true},            // xn--:b-wka
      {"b\xc3\xbc" "cher.de:8080", true},  // xn--bcher-kva.de:8080
      {"a.\xc3\xbc:b", true},
      {"_.\xc3\xbc:b", false},
      {"1.\xc3\xbc:b", false},
      {"\xc3\xbc_:b", false},          // xn--_:b-...
      {"\xc3\xbc.de", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ascii_form_looks_like_url(c.name), c.expected) << c.name;
}

// Each transform touches only the labels it applies to: encode copies ASCII and ACE labels with
// their case, decode copies labels that are already Unicode, and a final dot is kept. Decoding
// keeps the case of literal letters, so "XN--BCHER-KVA" gives "BüCHER" although its digits are in
// capitals.
TEST(PunycodeService, EncodeAndDecodeWholeNames) {
  // The first argument is strict, the second the DNS length check.
  const PunycodeService strict(true, false);
  const PunycodeService lenient(false, false);
  const PunycodeService lenient_verify(false, true);
  const PunycodeService strict_verify(true, true);
  const struct {
    const PunycodeService* service;
    DomainTransform transform;
    std::string domain;
    std::string expected;
  } cases[] = {
      {&strict, DomainTransform::encode, "EXAMPLE.Com", "EXAMPLE.Com"},
      {&strict, DomainTransform::encode, "b\u00fccher.de", "xn--bcher-kva.de"},
      {&strict, DomainTransform::encode, "M\u00fcnchen.xn--bcher-kva.de.",
       "xn--Mnchen-3ya.xn--bcher-kva.de."},
      {&strict, DomainTransform::decode, "xn--bcher-kva.b\u00fccher.DE.",
       "b\u00fccher.b\u00fccher.DE."},
      {&strict, DomainTransform::decode, "XN--Bcher-kva.de", "B\u00fccher.de"},
      {&strict, DomainTransform::decode, "example.com", "example.com"},
      {&strict, DomainTransform::none, "b\u00fccher.xn--bcher-kva", "b\u00fccher.xn--bcher-kva"},
      {&lenient, DomainTransform::decode, "XN--BCHER-KVA.xn--abc-.a_b.", "B\u00fcCHER.abc.a_b."},
      {&lenient, DomainTransform::encode, "a_\u00fc.-x-", "xn--a_-yka.-x-"},
      {&lenient, DomainTransform::decode, "xn--a_-yka.-x-", "a_\u00fc.-x-"},
      {&lenient_verify, DomainTransform::encode, std::string(64, 'a') + ".\u00fc",
       std::string(64, 'a') + ".xn--tda"},
      {&lenient_verify, DomainTransform::encode, name_of_length(300), name_of_length(300)},
      {&strict_verify, DomainTransform::encode, std::string(59, 'a') + "\u00fc.",
       "xn--" + std::string(59, 'a') + "-jeg."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.service->transform_domain(c.domain, c.transform), c.expected) << c.domain;
  }
  EXPECT_EQ(strict.encode_domain("b\u00fccher.de."), "xn--bcher-kva.de.");
  EXPECT_EQ(strict.decode_domain("xn--bcher-kva.de."), "b\u00fccher.de.");

  // The buffer form replaces what the buffer held, so one buffer serves many
  // names, longer and shorter.
  std::string out = "left from before";
  for (const auto& c : cases) {
    // The first case writes the 11 bytes of "EXAMPLE.Com" over 16 bytes of old text, so appending,
    // or leaving an old tail in place, would show at once.
    c.service->transform_domain(c.domain, c.transform, out);
    EXPECT_EQ(out, c.expected) << c.domain;
  }
}

// The walk's error codes must reach callers of the service unchanged, for encoding and decoding
// alike.
TEST(PunycodeService, FailuresPassThrough) {
  const PunycodeService strict(true, false);
  const PunycodeService lenient_verify(false, true);
  EXPECT_EQ(outcome([&] { strict.encode_domain(""); }), "domain_empty");
  EXPECT_EQ(outcome([&] { strict.decode_domain("xn--bcher-KVA.de"); }), "invalid_punycode_label");
  // The first label fails before the second, which could be encoded, is reached.
  EXPECT_EQ(outcome([&] { strict.encode_domain("a_b.\u00fc"); }), "ascii_domain_characters");
  // The decoder takes any ASCII basic code point; strict mode still refuses
  // the label by its letter, digit and hyphen rule.
  EXPECT_EQ(outcome([&] { strict.decode_domain("xn--a_-yka.de"); }), "ascii_domain_characters");
  // Lenient mode drops the 63-byte limit even with the length check on, but not the 1024-byte one.
  EXPECT_EQ(outcome([&] { lenient_verify.encode_domain(std::string(1025, 'a') + ".de"); }),
            "label_length_limit");
}

TEST(PunycodeService, BackendChoiceAndEmptyConversions) {
  const PunycodeService automatic(true, false);
  // The name is a C string, so it needs a comparison by content.
  EXPECT_STREQ(automatic.backend().name, "fallback");
  EXPECT_TRUE(automatic.strict());
  EXPECT_FALSE(automatic.verify_dns_length());

  // A flagged label whose conversion came back empty is written as it came.
  const PunycodeService empty_encode(false, kEmptyEncode, false);
  EXPECT_EQ(empty_encode.encode_domain("b\u00fccher.de."), "b\u00fccher.de.");
  // Lenient on purpose: strict mode refuses an empty decoding as invalid_punycode_label, and the
  // fallback to the label's own text would not be reached.
  const PunycodeService empty_decode(false, kEmptyDecode, false);
  EXPECT_EQ(empty_decode.decode_domain("xn--bcher-kva.de"), "xn--bcher-kva.de");
  EXPECT_STREQ(empty_decode.backend().name, "test");
}
