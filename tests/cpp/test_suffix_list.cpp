// The suffix list: reading the published format (and refusing what is
// malformed, on its line), matching by the list's algorithm with the
// section chosen first, the built-in list against an independent reading of
// the file it came from, and a host's site through host_site_into.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/normalize.hpp"
#include "psl/site.hpp"
#include "psl/suffix_list.hpp"
#include "support/sizing.hpp"

using namespace ravelin;

namespace {

// Folder of the list files the tests read at run time, taken from a macro the build must define.
// The tests that need a file there skip when it cannot be opened, so a run without the data still
// passes.
const std::string psl_folder = RAVELIN_PSL_DATA;

// Returns nullopt only when the file cannot be opened; an empty file gives an empty string, so
// callers can skip on absence alone. Binary mode keeps the bytes, line ends included, as they are
// on disk.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parses text that must be accepted. EXPECT_TRUE does not stop the test and the null list is
// returned as it is, so a caller has to ASSERT_TRUE the result before using it. The line and the
// error serve only the failure message.
std::unique_ptr<SuffixList> parse_ok(const std::string& text) {
  std::size_t line = 0;
  std::string error;
  auto list = SuffixList::parse(text, "test", line, error);
  EXPECT_TRUE(list) << "line " << line << ": " << error;
  return list;
}

const std::string icann_begin = "// ===BEGIN ICANN DOMAINS===\n";
const std::string icann_end = "// ===END ICANN DOMAINS===\n";
const std::string private_begin = "// ===BEGIN PRIVATE DOMAINS===\n";
const std::string private_end = "// ===END PRIVATE DOMAINS===\n";

TEST(SuffixListParse, MalformedLinesAreNamed) {
  struct Case {
    std::string text;
    // Counted from 1. It is 0 where the fault belongs to no line, as in a text without a rule, and
    // a section that is never ended is reported on the line that opened it.
    std::size_t line;
    std::string says;
  };
  // The byte cases differ in where they fail: "\xC3\x28" is a lead byte without its continuation
  // byte, so it is not UTF-8 at all, while "\xE2\x92\x88" is well-formed (U+2488) but a character
  // that host names may not hold.
  const std::vector<Case> cases = {
      {"com\n", 1, "outside the ICANN and private sections"},
      {icann_begin + "com\n" + icann_end + "net\n", 4, "outside"},
      {icann_begin + "com\n// ===BEGIN PRIVATE DOMAINS===\n", 3, "begins inside the ICANN"},
      {icann_begin + "com\n" + private_end, 3, "not open"},
      {icann_begin + "com\n", 1, "not ended"},
      {icann_begin + "co m\n" + icann_end, 2, "space"},
      {icann_begin + "com // the one\n" + icann_end, 2, "space"},
      {icann_begin + "com\x01\n" + icann_end, 2, "control"},
      {icann_begin + "*\n" + icann_end, 2, "whole leftmost label"},
      {icann_begin + "*kobe.jp\n" + icann_end, 2, "whole leftmost label"},
      {icann_begin + "a.*.jp\n" + icann_end, 2, "whole leftmost label"},
      {icann_begin + "*.*.jp\n" + icann_end, 2, "whole leftmost label"},
      {icann_begin + "!*.kobe.jp\n" + icann_end, 2, "exception rule \"!*.kobe.jp\" holds a wildcard"},
      {icann_begin + "!jp\n" + icann_end, 2, "single label"},
      {icann_begin + "a..jp\n" + icann_end, 2, "empty label"},
      {icann_begin + ".jp\n" + icann_end, 2, "empty label"},
      {icann_begin + "jp.\n" + icann_end, 2, "empty label"},
      {icann_begin + "*.\n" + icann_end, 2, "empty label"},
      {icann_begin + "\xC3\x28.jp\n" + icann_end, 2, "not a valid host name (invalid_utf8)"},
      {icann_begin + "xn--a.jp\n" + icann_end, 2, "not a valid host name"},
      {icann_begin + "a\xE2\x92\x88.jp\n" + icann_end, 2, "not a valid host name (disallowed)"},
      {"// nothing but comments\n\n", 0, "no rule"},
      {"", 0, "no rule"},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a parse that fails without setting the line is
    // caught, also in the cases that want 0.
    std::size_t line = 99;
    std::string error;
    EXPECT_FALSE(SuffixList::parse(c.text, "test", line, error)) << c.text;
    EXPECT_EQ(line, c.line) << c.text << " -> " << error;
    // Only a fragment of the message is looked for, so its wording may change around that fragment
    // without touching the table.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(SuffixListParse, ReadsRulesKindsSectionsAndUnicode) {
  // One text gathers the tolerated variations: a byte order mark, CRLF line ends, blanks and a tab
  // around a rule, empty lines, comments inside and between sections, upper case and UTF-8 labels.
  // Six rules must come out of it, in the order they are written.
  const std::string text = "\xEF\xBB\xBF// A comment\r\n" + icann_begin +
                           "  jp \r\n\t*.kobe.jp\n!city.kobe.jp\n\n// c\nCOM\n"
                           "\xE9\xA3\x9F\xE7\x8B\xAE.\xE5\x85\xAC\xE5\x8F\xB8.cn\n" +
                           icann_end + "// between\n" + private_begin + "github.io\n" + private_end;
  auto list = parse_ok(text);
  ASSERT_TRUE(list);
  const auto& rules = list->rules();
  ASSERT_EQ(rules.size(), 6u);
  // A rule keeps two strings. text is the rule as written without the blanks around it; name is
  // what hosts are compared with: lower-case ASCII, without the leading "*." or "!". So "COM" has
  // the name "com", and "*.kobe.jp" has "kobe.jp".
  EXPECT_EQ(rules[0].text, "jp");
  EXPECT_EQ(rules[1].text, "*.kobe.jp");
  EXPECT_EQ(rules[1].name, "kobe.jp");
  EXPECT_EQ(rules[1].kind, SuffixRuleKind::wildcard);
  EXPECT_EQ(rules[2].name, "city.kobe.jp");
  EXPECT_EQ(rules[2].kind, SuffixRuleKind::exception);
  EXPECT_EQ(rules[3].text, "COM");
  EXPECT_EQ(rules[3].name, "com");
  EXPECT_EQ(rules[4].text, "\xE9\xA3\x9F\xE7\x8B\xAE.\xE5\x85\xAC\xE5\x8F\xB8.cn");
  EXPECT_EQ(rules[4].name, "xn--85x722f.xn--55qx5d.cn");
  EXPECT_EQ(rules[5].section, SuffixSection::private_domains);
  const SuffixListInfo& info = list->info();
  EXPECT_EQ(info.source, "test");
  // The first index is the section, ICANN before private, and the second the kind, normal first.
  // The three normal ICANN rules are "jp", "COM" and the Unicode one.
  EXPECT_EQ(info.counts[0][0], 3u);  // icann normal
  EXPECT_EQ(info.counts[0][1], 1u);
  EXPECT_EQ(info.counts[0][2], 1u);
  EXPECT_EQ(info.counts[1][0], 1u);
  // The counts are unsigned, so a sum of 0 proves both of them 0.
  EXPECT_EQ(info.counts[1][1] + info.counts[1][2], 0u);
}

// A name listed in both sections answers under each with its own rule.
TEST(SuffixListParse, NameInBothSections) {
  // The rules are io, shared.io, then shared.io twice in the private section, at indexes 0 to 3.
  // The private repeat at index 3 must lose to the one at index 2.
  auto list = parse_ok(icann_begin + "io\nshared.io\n" + icann_end + private_begin + "shared.io\n" +
                       "shared.io\n" + private_end);
  ASSERT_TRUE(list);
  const auto& rules = list->rules();
  // The rules are told apart by address, because their text is the same. The match points into the
  // list's own rules, so it is valid only while the list lives.
  EXPECT_EQ(list->match("a.shared.io", SectionChoice::all).rule, &rules[1]);
  EXPECT_EQ(list->match("a.shared.io", SectionChoice::icann).rule, &rules[1]);
  EXPECT_EQ(list->match("a.shared.io", SectionChoice::private_domains).rule, &rules[2]);
}

// The list's algorithm read plainly, rule by rule: what the index must give.
SuffixMatch reference_match(const SuffixList& list, const std::string& host, SectionChoice sections) {
  // getline yields no empty label after a trailing dot, so this reading is meant for hosts without
  // one, such as those the random test makes.
  std::vector<std::string> labels;
  std::istringstream in(host);
  for (std::string label; std::getline(in, label, '.');) labels.push_back(label);
  // Joins the last count labels: for "a.b.jp" and 2 it gives "b.jp". count must not exceed the
  // number of labels, or the unsigned start index wraps; the loop below tests that before it calls
  // this.
  auto tail = [&](std::size_t count) {
    std::string joined;
    for (std::size_t i = labels.size() - count; i < labels.size(); ++i) {
      joined += (joined.empty() ? "" : ".") + labels[i];
    }
    return joined;
  };
  // Exceptions are held apart from the other rules, since a matching exception wins whatever the
  // length of the best normal or wildcard rule.
  const SuffixRule* best = nullptr;
  std::size_t best_labels = 0;
  const SuffixRule* exception = nullptr;
  std::size_t exception_labels = 0;
  // A rule met later replaces one of its kind and count only when it is
  // ICANN's and the one held is not ("all" prefers ICANN, else the first).
  auto better = [](const SuffixRule* held, const SuffixRule& rule) {
    return held == nullptr ||
           (held->section != SuffixSection::icann && rule.section == SuffixSection::icann);
  };
  for (const SuffixRule& rule : list.rules()) {
    // Rules of the other section are dropped before any comparison of lengths. Otherwise a longer
    // private rule such as github.io could hide io when only ICANN's rules are asked for.
    if ((sections == SectionChoice::icann && rule.section != SuffixSection::icann) ||
        (sections == SectionChoice::private_domains && rule.section == SuffixSection::icann)) {
      continue;
    }
    const std::size_t count = std::count(rule.name.begin(), rule.name.end(), '.') + 1u;
    // The order of the two tests matters: the first keeps tail from being called with more labels
    // than the host has.
    if (count > labels.size() || tail(count) != rule.name) continue;
    if (rule.kind == SuffixRuleKind::exception) {
      if (count > exception_labels || (count == exception_labels && better(exception, rule))) {
        exception = &rule;
        exception_labels = count;
      }
      continue;
    }
    // The star stands for one label more than the name has: "*.kobe.jp" has the name "kobe.jp"
    // with 2 labels and covers 3. The host "kobe.jp" itself has too few labels and is passed over
    // on the next line.
    const std::size_t covered = rule.kind == SuffixRuleKind::wildcard ? count + 1 : count;
    if (covered > labels.size()) continue;
    // At equal length the kind decides before the section. "c.kobe.jp" and "*.kobe.jp" both cover
    // 3 labels and the normal rule is kept, in whichever order they come; the preference for ICANN
    // applies only between two rules of one kind.
    const bool same = best != nullptr && covered == best_labels && best->kind == rule.kind;
    const bool normal_over_wildcard = best != nullptr && covered == best_labels &&
                                      rule.kind == SuffixRuleKind::normal &&
                                      best->kind == SuffixRuleKind::wildcard;
    if (covered > best_labels || normal_over_wildcard || (same && better(best, rule))) {
      best = &rule;
      best_labels = covered;
    }
  }
  // An exception's suffix is its name without the leftmost label: "!city.kobe.jp" has 3 labels, so
  // the suffix is the last 2, "kobe.jp".
  if (exception != nullptr) return {exception_labels - 1, exception};
  if (best != nullptr) return {best_labels, best};
  // With no matching rule the suffix is the last label alone, and the null rule tells the caller
  // that nothing in the list said so.
  return {1, nullptr};
}

// Random small lists over three letters, so that rules nest, repeat, share
// names across kinds and sections, and hosts meet many of them.
TEST(SuffixListMatch, IndexAgreesWithAPlainReading) {
  // The fixed seed gives the same lists and hosts on each run, so a failure can be repeated.
  std::mt19937 random(20261217);
  auto name = [&](std::size_t labels) {
    std::string text;
    for (std::size_t i = 0; i < labels; ++i) {
      text += (i ? "." : "") + std::string(1, static_cast<char>('a' + random() % 3));
    }
    return text;
  };
  const int lists = ravelin_test::random_cases(300);
  std::size_t with_rule = 0, with_exception = 0;
  for (int l = 0; l < lists; ++l) {
    std::string text;
    // Either section first, so that "all" must prefer ICANN's rule itself.
    const bool private_first = random() % 2;
    // The loop runs over pointers to the two marker strings, so that the end of the body can tell
    // by address which section it has been writing and close it with the matching marker.
    for (const std::string* marker : {private_first ? &private_begin : &icann_begin,
                                      private_first ? &icann_begin : &private_begin}) {
      text += *marker;
      const std::size_t rules = 1 + random() % 12;
      for (std::size_t r = 0; r < rules; ++r) {
        const int kind = static_cast<int>(random() % 4);  // normal twice as often
        // Exception names start at 2 labels because the parser refuses "!" before a single label,
        // and each generated text must be one it accepts. Names have up to 4 labels and hosts up
        // to 6, so hosts also reach below the longest rules.
        text += kind == 2 ? "*." + name(1 + random() % 3) + "\n"
                : kind == 3 ? "!" + name(2 + random() % 3) + "\n"
                            : name(1 + random() % 4) + "\n";
      }
      text += marker == &icann_begin ? icann_end : private_end;
    }
    auto list = parse_ok(text);
    ASSERT_TRUE(list);
    for (int h = 0; h < 40; ++h) {
      const std::string host = name(1 + random() % 6);
      for (const SectionChoice sections :
           {SectionChoice::all, SectionChoice::icann, SectionChoice::private_domains}) {
        const SuffixMatch got = list->match(host, sections);
        const SuffixMatch expected = reference_match(*list, host, sections);
        ASSERT_EQ(got.suffix_labels, expected.suffix_labels) << host << "\n" << text;
        // Compares addresses, not texts. An index that found the right name in the wrong section,
        // or the later of two repeated rules, would pass a comparison of text but fails here.
        ASSERT_EQ(got.rule, expected.rule) << host << "\n" << text;
        with_rule += got.rule != nullptr;
        with_exception += got.rule != nullptr && got.rule->kind == SuffixRuleKind::exception;
      }
    }
  }
  // Each list gets 120 checks, 40 hosts under 3 section choices. More than a third must meet a
  // rule, and exceptions must average more than one per list, so the agreement above cannot come
  // from hosts that match nothing.
  EXPECT_GT(with_rule, static_cast<std::size_t>(lists) * 40);
  EXPECT_GT(with_exception, static_cast<std::size_t>(lists));
}

// Text that is nearly a list: every outcome is a list or an error on a line
// of the text, never a crash.
TEST(SuffixListParse, DamagedTextIsRefusedOnALine) {
  const std::string base = icann_begin + "jp\n*.kobe.jp\n!city.kobe.jp\n" +
                           "\xE9\xA3\x9F\xE7\x8B\xAE.cn\n" + icann_end + private_begin +
                           "github.io\n" + private_end;
  const std::size_t lines = std::count(base.begin(), base.end(), '\n');
  std::mt19937 random(7);
  // The bytes are those with a meaning in the format, a NUL, and the two halves of a UTF-8 pair,
  // which are invalid when alone. The array is a brace list without a terminator, so sizeof counts
  // exactly the choices.
  const char bytes[] = {'.', '*', '!', '/', ' ', '\n', 'a', '\0', '\xC3', '\xA9', '='};
  for (int i = 0; i < ravelin_test::random_cases(3000); ++i) {
    std::string text = base;
    // One to three edits, each replacing or erasing one byte. That is far less than the length of
    // the base text, so text.size() cannot reach 0 and the remainder by it stays defined.
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      const std::size_t at = random() % text.size();
      if (random() % 2) {
        text[at] = bytes[random() % sizeof bytes];
      } else {
        text.erase(at, 1);
      }
    }
    std::size_t line = 0;
    std::string error;
    const auto list = SuffixList::parse(text, "test", line, error);
    if (list) {
      EXPECT_FALSE(list->rules().empty());
      for (const SuffixRule& rule : list->rules()) {
        // Even a rule born from damage must give a usable match: on a host equal to its own name,
        // the suffix cannot have more labels than that host has.
        const SuffixMatch match = list->match(rule.name, SectionChoice::all);
        EXPECT_LE(match.suffix_labels, std::count(rule.name.begin(), rule.name.end(), '.') + 1u);
      }
    } else {
      EXPECT_LE(line, lines + 1) << error;
      EXPECT_FALSE(error.empty());
    }
  }
}

// ----------------------------------------------------- matching, built in

struct MatchCase {
  const char* host;
  SectionChoice sections;
  const char* suffix;  // nullptr: the implicit rule (its last label)
  // Compared with the rule's text as the file writes it, so a Unicode rule stands here in UTF-8
  // although the host matched its ASCII name. nullptr demands that no rule is reported.
  const char* rule;
};

// Turns a label count from a match back into text: "b.c.kobe.jp" and 3 give "c.kobe.jp". A count
// above the number of labels gives the whole host, so a wrong match shows as a failed comparison
// and not as a wrapped index.
std::string last_labels(const std::string& host, std::size_t labels) {
  std::vector<std::string> parts;
  std::istringstream in(host);
  for (std::string label; std::getline(in, label, '.');) parts.push_back(label);
  std::string joined;
  for (std::size_t i = parts.size() - std::min(labels, parts.size()); i < parts.size(); ++i) {
    joined += (joined.empty() ? "" : ".") + parts[i];
  }
  return joined;
}

TEST(SuffixListMatch, RealPartsOfTheList) {
  const auto all = SectionChoice::all;
  const auto icann = SectionChoice::icann;
  const auto priv = SectionChoice::private_domains;
  // "ck" shows the lower edge of a wildcard: "*.ck" needs a label before ck, so ck alone falls to
  // the implicit rule, while "test.ck" is a suffix itself. With the private section chosen,
  // "example.com" meets no rule, since com is ICANN's.
  const std::vector<MatchCase> cases = {
      {"www.bbc.co.uk", all, "co.uk", "co.uk"},
      {"co.uk", all, "co.uk", "co.uk"},
      {"uk", all, "uk", "uk"},
      // A wildcard and its exception.
      {"c.kobe.jp", all, "c.kobe.jp", "*.kobe.jp"},
      {"b.c.kobe.jp", all, "c.kobe.jp", "*.kobe.jp"},
      {"kobe.jp", all, "jp", "jp"},
      {"city.kobe.jp", all, "kobe.jp", "!city.kobe.jp"},
      {"www.city.kobe.jp", all, "kobe.jp", "!city.kobe.jp"},
      {"test.ck", all, "test.ck", "*.ck"},
      {"ck", all, nullptr, nullptr},
      {"www.ck", all, "ck", "!www.ck"},
      {"a.www.ck", all, "ck", "!www.ck"},
      // Private rules under ICANN ones, and the section chosen first.
      {"alice.github.io", all, "github.io", "github.io"},
      {"alice.github.io", icann, "io", "io"},
      {"alice.github.io", priv, "github.io", "github.io"},
      {"example.blogspot.com", all, "blogspot.com", "blogspot.com"},
      {"example.blogspot.com", icann, "com", "com"},
      {"example.com", priv, nullptr, nullptr},
      {"a.b.compute.amazonaws.com", icann, "com", "com"},
      // Unicode rules, matched in their ASCII form.
      {"xn--85x722f.xn--55qx5d.cn", all, "xn--55qx5d.cn", "\xE5\x85\xAC\xE5\x8F\xB8.cn"},
      {"www.xn--85x722f.xn--fiqs8s", all, "xn--fiqs8s", "\xE4\xB8\xAD\xE5\x9B\xBD"},
      // The implicit rule.
      {"example.example", all, nullptr, nullptr},
      {"example", all, nullptr, nullptr},
  };
  const SuffixList& list = SuffixList::builtin();
  for (const MatchCase& c : cases) {
    const SuffixMatch match = list.match(c.host, c.sections);
    const std::string expected =
        c.suffix != nullptr ? c.suffix : last_labels(c.host, 1);
    // The suffix is compared as text, which shows what was found when a case fails; the bare count
    // would not.
    EXPECT_EQ(last_labels(c.host, match.suffix_labels), expected) << c.host;
    if (c.rule == nullptr) {
      EXPECT_EQ(match.rule, nullptr) << c.host;
    } else {
      ASSERT_NE(match.rule, nullptr) << c.host;
      EXPECT_EQ(match.rule->text, c.rule) << c.host;
    }
  }
}

// ------------------------------------------ the built-in list and its file

// The file read plainly, without the parser: each non-comment line between
// the markers is a rule of that section, its kind told by its first byte.
struct PlainRule {
  std::string text;
  SuffixSection section;
  SuffixRuleKind kind;
};

// Markers are compared as whole lines, so the file must have plain LF line ends; with CRLF no
// section would open and each rule would fail the check on section.
std::vector<PlainRule> plain_reading(const std::string& file) {
  std::vector<PlainRule> rules;
  std::istringstream in(file);
  // -1 means outside both sections. 0 and 1 are cast to SuffixSection further down, so they must
  // remain the values of the ICANN and the private section.
  int section = -1;
  for (std::string line; std::getline(in, line);) {
    if (line == "// ===BEGIN ICANN DOMAINS===") section = 0;
    if (line == "// ===BEGIN PRIVATE DOMAINS===") section = 1;
    if (line.rfind("// ===END", 0) == 0) section = -1;
    // The markers are comments too, so this test has to come after those that change the section.
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    EXPECT_NE(section, -1) << line;
    const SuffixRuleKind kind = line[0] == '!'   ? SuffixRuleKind::exception
                                : line[0] == '*' ? SuffixRuleKind::wildcard
                                                 : SuffixRuleKind::normal;
    rules.push_back({line, static_cast<SuffixSection>(section), kind});
  }
  return rules;
}

TEST(SuffixListBuiltin, EveryRuleOfTheFileWithItsSectionAndKind) {
  const auto file = read_file(psl_folder + "/public_suffix_list.dat");
  if (!file) GTEST_SKIP() << psl_folder << "/public_suffix_list.dat is absent";
  const std::vector<PlainRule> plain = plain_reading(*file);
  const SuffixList& list = SuffixList::builtin();
  const auto& rules = list.rules();
  // Must stop the test on a difference, because the loop below walks both vectors with one index.
  ASSERT_EQ(rules.size(), plain.size());
  std::array<std::array<std::size_t, 3>, 2> counts{};
  const NormalizeOptions plain_options{false, false, false, default_unicode_version, false};
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const PlainRule& expected = plain[i];
    const SuffixRule& rule = rules[i];
    ++counts[static_cast<std::size_t>(expected.section)][static_cast<std::size_t>(expected.kind)];
    ASSERT_EQ(rule.text, expected.text);
    EXPECT_EQ(rule.section, expected.section) << rule.text;
    EXPECT_EQ(rule.kind, expected.kind) << rule.text;
    // Cuts "*." (2 bytes) or "!" (1 byte) off the rule, leaving the part that the normaliser must
    // turn into rule.name.
    const std::string written = expected.text.substr(
        expected.kind == SuffixRuleKind::normal ? 0 : expected.kind == SuffixRuleKind::wildcard ? 2 : 1);
    EXPECT_EQ(rule.name, host_normalize_one(written, plain_options).value) << rule.text;

    // The rule prevails on a host made from it, among its own section's rules.
    const auto sections = expected.section == SuffixSection::icann
                              ? SectionChoice::icann
                              : SectionChoice::private_domains;
    const std::size_t labels = std::count(rule.name.begin(), rule.name.end(), '.') + 1u;
    // A wildcard needs an extra label for its star to match, and an exception gets one so that it
    // is met from below. A normal rule is tried on its own name, where it covers the whole host.
    const std::string host =
        (expected.kind == SuffixRuleKind::normal ? "" : "zz-psl-test.") + std::string(rule.name);
    const SuffixMatch match = list.match(host, sections);
    // For a normal rule all labels of the name are the suffix, a wildcard adds the starred one,
    // and an exception gives up its leftmost: "kobe.jp" under a star gives 3, "!city.kobe.jp"
    // gives 2.
    const std::size_t expected_labels = expected.kind == SuffixRuleKind::normal     ? labels
                                        : expected.kind == SuffixRuleKind::wildcard ? labels + 1
                                                                                    : labels - 1;
    EXPECT_EQ(match.suffix_labels, expected_labels) << rule.text;
    ASSERT_NE(match.rule, nullptr) << rule.text;
    EXPECT_EQ(match.rule->text, expected.text);
  }
  EXPECT_EQ(list.info().counts, counts);
  EXPECT_EQ(list.info().source, "built-in");
  // Only the lengths of the commit and the date are checked, so replacing the list by a newer one
  // needs no change here.
  EXPECT_EQ(list.info().commit.size(), 40u);
  EXPECT_EQ(list.info().date.size(), 10u);
}

// ------------------------------------------------------------------- sites

const NormalizeOptions url_options{false, false, false, default_unicode_version, true};

// The result of host_site_into with its offsets turned into strings. The strings are filled only
// when ok is true, the suffixes only when has_suffix is, and the registrable domains stay empty
// when the host is itself a suffix.
struct Site {
  bool ok = false;
  bool has_suffix = false;
  std::string ascii, unicode;
  std::optional<std::string> suffix, registrable, unicode_suffix, unicode_registrable;
};

Site site_of(const std::string& host, SectionChoice sections = SectionChoice::all,
             UnknownSuffix unknown = UnknownSuffix::implicit,
             const NormalizeOptions& options = url_options) {
  Site site;
  // The buffers start with text in them so that an append in place of an overwrite shows: ascii
  // would then differ from ascii_only, which starts empty.
  std::string ascii = "stale", unicode = "stale";
  const SiteOutcome outcome = host_site_into(host.data(), host.size(), options,
                                             SuffixList::builtin(), sections, unknown, ascii,
                                             &unicode);
  // The ASCII form alone gives the same ranges.
  std::string ascii_only;
  const SiteOutcome alone = host_site_into(host.data(), host.size(), options, SuffixList::builtin(),
                                           sections, unknown, ascii_only, nullptr);
  EXPECT_EQ(alone.has_suffix, outcome.has_suffix) << host;
  EXPECT_EQ(alone.suffix_begin, outcome.suffix_begin) << host;
  EXPECT_EQ(alone.registrable_begin, outcome.registrable_begin) << host;
  site.ok = outcome.host.ok;
  // The two calls have already been compared, so a rejected host too must give the same offsets
  // with and without the Unicode form; its text is not looked at.
  if (!site.ok) return site;
  EXPECT_EQ(ascii_only, ascii) << host;
  site.ascii = ascii;
  site.unicode = unicode;
  site.has_suffix = outcome.has_suffix;
  if (!outcome.has_suffix) return site;
  site.suffix = ascii.substr(outcome.suffix_begin);
  site.unicode_suffix = unicode.substr(outcome.unicode_suffix_begin);
  // npos marks a host with no label before its suffix, such as "co.uk". The Unicode offset must
  // then be npos as well.
  if (outcome.registrable_begin != std::string::npos) {
    site.registrable = ascii.substr(outcome.registrable_begin);
    site.unicode_registrable = unicode.substr(outcome.unicode_registrable_begin);
  } else {
    EXPECT_EQ(outcome.unicode_registrable_begin, std::string::npos) << host;
  }
  return site;
}

TEST(HostSite, FormsRangesAndNoSite) {
  struct Case {
    std::string host;
    SectionChoice sections;
    UnknownSuffix unknown;
    std::optional<std::string> suffix, registrable, unicode_suffix, unicode_registrable;
  };
  const auto all = SectionChoice::all;
  const auto icann = SectionChoice::icann;
  const auto implicit = UnknownSuffix::implicit;
  const auto none = UnknownSuffix::none;
  const std::string shishi = "\xE9\xA3\x9F\xE7\x8B\xAE";             // 食狮
  const std::string gongsi = "\xE5\x85\xAC\xE5\x8F\xB8";             // 公司
  // Full-width letters become plain "com" in normalisation, so the rule com.cn is found only if
  // matching uses the normalised name and not the input.
  const std::string fullwidth_com = "\xEF\xBC\xA3\xEF\xBC\xAF\xEF\xBC\xAD";  // ＣＯＭ
  const std::vector<Case> cases = {
      {"WWW.BBC.CO.UK", all, implicit, "co.uk", "bbc.co.uk", "co.uk", "bbc.co.uk"},
      {"www.bbc.co.uk.", all, implicit, "co.uk.", "bbc.co.uk.", "co.uk.", "bbc.co.uk."},
      {shishi + "." + gongsi + ".cn", all, implicit, "xn--55qx5d.cn", "xn--85x722f.xn--55qx5d.cn",
       gongsi + ".cn", shishi + "." + gongsi + ".cn"},
      {"www.xn--85x722f.xn--55qx5d.cn", all, implicit, "xn--55qx5d.cn",
       "xn--85x722f.xn--55qx5d.cn", gongsi + ".cn", shishi + "." + gongsi + ".cn"},
      {shishi + "." + fullwidth_com + ".cn", all, implicit, "com.cn", "xn--85x722f.com.cn",
       "com.cn", shishi + ".com.cn"},
      {"alice.github.io", all, implicit, "github.io", "alice.github.io", "github.io",
       "alice.github.io"},
      {"alice.github.io", icann, implicit, "io", "github.io", "io", "github.io"},
      {"co.uk", all, implicit, "co.uk", std::nullopt, "co.uk", std::nullopt},
      {"co.uk.", all, implicit, "co.uk.", std::nullopt, "co.uk.", std::nullopt},
      {"city.kobe.jp", all, implicit, "kobe.jp", "city.kobe.jp", "kobe.jp", "city.kobe.jp"},
      {"www.example.example", all, implicit, "example", "example.example", "example",
       "example.example"},
      {"example", all, implicit, "example", std::nullopt, "example", std::nullopt},
  };
  for (const Case& c : cases) {
    const Site site = site_of(c.host, c.sections, c.unknown);
    ASSERT_TRUE(site.ok) << c.host;
    EXPECT_TRUE(site.has_suffix) << c.host;
    EXPECT_EQ(site.suffix, c.suffix) << c.host;
    EXPECT_EQ(site.registrable, c.registrable) << c.host;
    EXPECT_EQ(site.unicode_suffix, c.unicode_suffix) << c.host;
    EXPECT_EQ(site.unicode_registrable, c.unicode_registrable) << c.host;
  }

  // Accepted hosts with no suffix to tell.
  for (const std::string host :
       {"1.2.3.4", "0x7f.1", "[::1]", ".com", ".example.com", "a..b.com", "example.com..", "."}) {
    // These are accepted, yet have no suffix: addresses, "0x7f.1" among them under the URL rules,
    // and names with an empty label other than one trailing dot.
    const Site site = site_of(host);
    EXPECT_TRUE(site.ok) << host;
    EXPECT_FALSE(site.has_suffix) << host;
  }
  EXPECT_FALSE(site_of("www.example.example", all, none).has_suffix);
  EXPECT_TRUE(site_of("www.example.com", all, none).has_suffix);
  EXPECT_FALSE(site_of("example.com", SectionChoice::private_domains, none).has_suffix);
  // Rejected hosts.
  for (const std::string host : {"exa\xE2\x92\x88mple.com", "a b.com", "1.2.3.4.5", ""}) {
    EXPECT_FALSE(site_of(host).ok) << host;
  }
  // Without the URL rules, an address is a name like any other.
  const NormalizeOptions plain{false, false, false, default_unicode_version, false};
  EXPECT_EQ(site_of("1.2.3.4", all, implicit, plain).registrable, "3.4");
}

// The list's own test cases, every line: the registrable domain, or null
// for none, in the form the host was written in.
TEST(HostSite, TheListsOwnTests) {
  const auto file = read_file(psl_folder + "/test_psl.txt");
  if (!file) GTEST_SKIP() << psl_folder << "/test_psl.txt is absent";
  // Groups 1 and 3 are the whole arguments, null or quoted; groups 2 and 4 are the text inside the
  // quotes. The anchor at the line start skips calls that are commented out.
  const std::regex check(R"(^checkPublicSuffix\((null|'([^']*)'), (null|'([^']*)')\);)");
  std::istringstream in(*file);
  std::size_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch parts;
    if (!std::regex_search(line, parts, check)) continue;
    if (parts[1] == "null") continue;  // no host: R's NA, tested there
    const std::string host = parts[2];
    const Site site = site_of(host);
    // The expected value is written in the form of the input, so a host with a byte of 0x80 or
    // more is compared with the Unicode form and others with the ASCII form.
    const bool unicode_in = std::any_of(host.begin(), host.end(),
                                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const std::optional<std::string> got = unicode_in ? site.unicode_registrable : site.registrable;
    const std::optional<std::string> expected =
        parts[3] == "null" ? std::nullopt : std::optional<std::string>(parts[4]);
    EXPECT_EQ(got, expected) << line;
    ++checked;
  }
  // Guards against a pattern that no longer fits the file, which would otherwise pass by checking
  // nothing.
  EXPECT_GT(checked, 70u);
}

// However many labels a host has, only its last few meet the rules.
TEST(HostSite, ManyLabels) {
  std::string host;
  for (int i = 0; i < 200000; ++i) host += "a.";
  const SuffixList& list = SuffixList::builtin();
  const SuffixMatch deep = list.match(host + "www.ck", SectionChoice::all);
  EXPECT_EQ(deep.suffix_labels, 1u);
  EXPECT_EQ(list.match(host + "b.c.kobe.jp", SectionChoice::all).suffix_labels, 3u);
  EXPECT_EQ(list.match(host + "example", SectionChoice::all).suffix_labels, 1u);
  // The other extreme, one label of 100,000 bytes: the length of a label must not disturb the
  // match either.
  EXPECT_EQ(list.match(std::string(100000, 'x') + ".co.uk", SectionChoice::all).suffix_labels, 2u);
  // Through normalisation, which allows such a name with the URL rules.
  const Site site = site_of(host + "bbc.co.uk");
  ASSERT_TRUE(site.ok);
  EXPECT_EQ(site.registrable, "bbc.co.uk");
}

}  // namespace
