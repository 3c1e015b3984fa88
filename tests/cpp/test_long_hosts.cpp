// What only long inputs reach: the compact form of a host that mapping makes
// longer than its text (host/compact.hpp), which must give exactly what the
// plain form gives, and the cancellation hook (core/cancel.hpp), which the
// long loops call and which may stop them at any poll.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/cancel.hpp"
#include "core/utf8.hpp"
#include "domain/service.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "support/idna_test_file.hpp"
#include "support/punycode_reference.hpp"
#include "support/text.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;
using host_detail::Holding;

namespace {

std::string utf8(std::initializer_list<std::uint32_t> points) {
  return codepoints_to_utf8(CodePoints(points));
}

std::string repeat(const std::string& unit, std::size_t times) {
  std::string text;
  text.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// One call's whole answer, with a form that is the text written out.
struct Answer {
  bool ok;
  HostError error;
  std::size_t error_label;
  std::string ascii;
  std::string unicode;

  bool operator==(const Answer& other) const {
    return ok == other.ok && error == other.error && error_label == other.error_label &&
           ascii == other.ascii && unicode == other.unicode;
  }
};

enum class Forms { ascii, unicode, both };

Answer answer(const std::string& host, const NormalizeOptions& options, Forms forms,
              Holding holding) {
  std::string ascii = "stale";
  std::string unicode = "stale";
  const HostOutcome outcome =
      host_detail::forms_into(host.data(), host.size(), options,
                              forms == Forms::unicode ? nullptr : &ascii,
                              forms == Forms::ascii ? nullptr : &unicode, holding);
  Answer a{outcome.ok, outcome.error, outcome.error_label, "", ""};
  if (!outcome.ok) return a;
  if (forms != Forms::unicode) a.ascii = outcome.ascii_is_text ? host : ascii;
  if (forms != Forms::ascii) a.unicode = outcome.unicode_is_text ? host : unicode;
  return a;
}

// Shapes that only the compact form meets in full: expansions, labels
// longer than any "xn--" label, marks to compose across a label, joiners,
// right-to-left text after left-to-right labels, failures after long labels.
std::vector<std::string> shaped_hosts() {
  const std::string km = utf8({0x3316});  // six katakana
  const std::string bucher = utf8({'b', 0xFC, 'c', 'h', 'e', 'r'});
  return {
      km,
      repeat(km, 300),
      repeat(km, 300) + "." + bucher + ".xn--bcher-kva.",
      "a." + repeat(km, 200) + utf8({0x30C8, 0x3099}) + ".de",
      repeat(utf8({0xFDFA}), 80),
      repeat(utf8({0xFDF2}), 400) + ".com",
      "abc." + repeat(utf8({0xFDF2}), 400),
      repeat(km, 200) + "." + utf8({0x05D0, 0x05D1}),
      repeat(km, 200) + "..a",
      repeat(km, 200) + ".a" + utf8({0x2488}) + "b",
      repeat(km, 200) + utf8({0x200C}) + "a",
      utf8({0x0628}) + repeat(utf8({0x200C, 0x0628}), 500) + utf8({0xFDF2}),
      "xn--" + repeat(km, 300),
      "-" + repeat(km, 30) + "-",
      repeat("a" + utf8({0x0301, 0x0327}), 400) + km,
      utf8({0x0301}) + km,
      repeat(km + ".", 100) + "xn--abc-",
      repeat(utf8({0x33FF}), 30) + "." + repeat("A", 70),
  };
}

// Every holding gives every host the same answer, under every version and
// every form: the hosts of the conformance files and the shapes above.
TEST(LongHosts, EveryHoldingGivesTheSameAnswers) {
  int compared = 0;
  for (std::size_t v = 0; v < unicode_version_count(); ++v) {
    const UnicodeVersion version = unicode_version_at(v);
    std::vector<std::string> hosts = shaped_hosts();
    const std::string path =
        std::string(RAVELIN_UNICODE_DATA) + "/" + unicode_version_string(version) + "/IdnaTestV2.txt";
    if (std::ifstream(path)) {
      std::vector<ravelin_test::IdnaTestLine> lines;
      std::string error;
      ASSERT_TRUE(ravelin_test::read_idna_test_file(path, lines, error)) << error;
      for (const auto& line : lines) hosts.push_back(line.source);
    }
    for (const std::string& host : hosts) {
      for (const int flags : {0, 5, 10, 15}) {
        const NormalizeOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                       version, (flags & 8) != 0};
        for (const Forms forms : {Forms::ascii, Forms::unicode, Forms::both}) {
          const Answer plain = answer(host, options, forms, Holding::automatic);
          for (const Holding holding : {Holding::compact, Holding::ranked}) {
            ASSERT_TRUE(answer(host, options, forms, holding) == plain)
                << ravelin_test::hex(host) << " flags " << flags << " version "
                << unicode_version_string(version) << " forms " << static_cast<int>(forms)
                << " holding " << static_cast<int>(holding);
            ++compared;
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

// A host mapped to more code points than the plain form holds is held
// compact by itself; its forms are checked against the plain encoder, and
// its failures against the same shapes short.
TEST(LongHosts, ExpansionsPastThePlainFormAreHeldCompact) {
  const std::string six = utf8({0x30AD, 0x30ED, 0x30E1, 0x30FC, 0x30C8, 0x30EB});
  const std::size_t times = 1'500'000;  // 9 million code points
  const std::string host = repeat(utf8({0x3316}), times);
  const NormalizeOptions options{false, false, false, default_unicode_version, true};
  std::string ascii;
  std::string unicode;
  const HostOutcome outcome = host_check_into(host.data(), host.size(), options, ascii, unicode);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(unicode, repeat(six, times));
  EXPECT_EQ(ascii, ravelin_test::punycode_encode_reference(utf8_to_codepoints(unicode)));

  const std::string fdfa = utf8({0xFDFA});
  for (const bool url_rules : {false, true}) {
    const NormalizeOptions o{false, false, false, default_unicode_version, url_rules};
    const NormalizeResult short_host = host_normalize_one(repeat(fdfa, 10) + ".a", o);
    const NormalizeResult long_host = host_normalize_one(repeat(fdfa, 2'000'000) + ".a", o);
    EXPECT_FALSE(long_host.ok);
    EXPECT_EQ(long_host.error, short_host.error) << url_rules;
    EXPECT_EQ(long_host.error_label, short_host.error_label) << url_rules;
  }
}

// Stops a call at a chosen poll with an exception of no standard type, so
// that no catch for std::exception in the way could swallow it.
struct Stop {};
thread_local int polls_seen = 0;
thread_local int stop_at = -1;
void counting_poll() {
  if (polls_seen++ == stop_at) throw Stop{};
}

struct LongCall {
  const char* name;
  std::function<std::string()> run;
};

std::vector<LongCall> long_calls() {
  static const std::string labels = repeat(utf8({'b', 0xFC, 'c', 'h', 'e', 'r', '.'}), 450'000) + "de";
  static const std::string expansion = repeat(utf8({0x3316}), 1'500'000);
  static const std::string marks = "a" + repeat(utf8({0x0301, 0x0327}), 700'000);
  static const std::string distinct = [] {
    std::string text;
    for (std::uint32_t i = 0; text.size() < (std::size_t{5} << 20); ++i) {
      append_utf8(text, 0x20000 + i % 0xA6D0);
    }
    return text;
  }();
  const NormalizeOptions options{false, false, false, default_unicode_version, true};
  const auto forms = [options](const std::string& host, bool ascii, bool unicode) {
    std::string a;
    std::string u;
    const HostOutcome outcome = host_detail::forms_into(
        host.data(), host.size(), options, ascii ? &a : nullptr, unicode ? &u : nullptr,
        Holding::automatic);
    return std::to_string(outcome.ok) + a + "|" + u;
  };
  return {
      {"host_check_into, labels", [=] { return forms(labels, true, true); }},
      {"host_normalize_into, expansion", [=] { return forms(expansion, true, false); }},
      {"host_to_unicode_into, marks", [=] { return forms(marks, false, true); }},
      {"host_normalize_into, distinct", [=] { return forms(distinct, true, false); }},
      {"host_skeleton_into, marks",
       [=] {
         std::string unicode;
         std::string skeleton;
         const HostOutcome outcome =
             host_skeleton_into(marks.data(), marks.size(), options, unicode, skeleton);
         return std::to_string(outcome.ok) + skeleton;
       }},
      {"host_to_display_into, marks",
       [=] {
         std::string unicode;
         std::string display;
         DisplayRule rule = DisplayRule::none;
         host_to_display_into(marks.data(), marks.size(), options, unicode, display, rule);
         return display;
       }},
      {"host_to_display_into, labels",
       [=] {
         std::string unicode;
         std::string display;
         DisplayRule rule = DisplayRule::none;
         const HostOutcome outcome =
             host_to_display_into(labels.data(), labels.size(), options, unicode, display, rule);
         return std::to_string(outcome.unicode_is_text) + display;
       }},
      {"encode_domain, labels", [] { return PunycodeService(false, false).encode_domain(labels); }},
  };
}

// Each long call polls, and stopping it at its first, a middle or its last
// poll lets the exception through and leaves the thread able to give the
// same answer again; a short host never polls.
TEST(Cancel, LongCallsPollAndStopCleanly) {
  for (const LongCall& call : long_calls()) {
    const std::string expected = call.run();
    int polls = 0;
    {
      const CancelPollScope scope(&counting_poll);
      polls_seen = 0;
      stop_at = -1;
      EXPECT_EQ(call.run(), expected) << call.name;
      polls = polls_seen;
    }
    EXPECT_GT(polls, 0) << call.name;
    for (const int at : {0, polls / 2, polls - 1}) {
      const CancelPollScope scope(&counting_poll);
      polls_seen = 0;
      stop_at = at;
      EXPECT_THROW(call.run(), Stop) << call.name << " at poll " << at;
    }
    EXPECT_EQ(call.run(), expected) << call.name;
  }

  const std::string host = repeat(utf8({'b', 0xFC, 'c', 'h', 'e', 'r', '.'}), 20'000) + "de";
  const CancelPollScope scope(&counting_poll);
  polls_seen = 0;
  stop_at = -1;
  std::string ascii;
  std::string unicode;
  host_check_into(host.data(), host.size(), NormalizeOptions{false, false, false,
                                                             default_unicode_version, true},
                  ascii, unicode);
  EXPECT_EQ(polls_seen, 0);
}

// A scope puts back the poll it replaced.
TEST(Cancel, ScopesNest) {
  polls_seen = 0;
  stop_at = -1;
  {
    const CancelPollScope outer(&counting_poll);
    {
      const CancelPollScope inner(nullptr);
      poll_cancel();
      EXPECT_EQ(polls_seen, 0);
    }
    poll_cancel();
    EXPECT_EQ(polls_seen, 1);
  }
  poll_cancel();
  EXPECT_EQ(polls_seen, 1);
}

}  // namespace
