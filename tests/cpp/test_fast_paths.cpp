// The shortcuts taken for speed must give exactly what the general code gives.
// Each test runs a shortcut and the path it stands in for on many random and
// adversarial inputs and compares the answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/normalize.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;

namespace {

constexpr UnicodeVersion v16 = UnicodeVersion::v16_0_0;
constexpr UnicodeVersion v17 = UnicodeVersion::v17_0_0;

NormalizeResult general(const std::string& host, const NormalizeOptions& options) {
  return options.version == v16 ? host_detail::host_normalize_general<u16::Tables>(host, options)
                                : host_detail::host_normalize_general<u17::Tables>(host, options);
}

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
    for (int round = 0; round < 400; ++round) {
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
      if (round % 2 == 0) host_detail::lower_ascii(host.data(), host.size(), &host[0]);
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
      for (UnicodeVersion version : {v16, v17}) {
        const NormalizeOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                       version};
        const host_detail::AsciiVerdict verdict =
            host_detail::ascii_verdict(host.data(), host.size(), options);
        if (verdict == host_detail::AsciiVerdict::other) continue;
        std::string expected = host;
        if (verdict == host_detail::AsciiVerdict::lowered) {
          host_detail::lower_ascii(host.data(), host.size(), &expected[0]);
          ++lowered;
        } else {
          ++unchanged;
        }
        const NormalizeResult reference = general(host, options);
        ASSERT_TRUE(reference.ok) << "host \"" << host << "\", flags " << flags;
        ASSERT_EQ(reference.value, expected) << "host \"" << host << "\", flags " << flags;
        const NormalizeResult whole = host_normalize_one(host, options);
        ASSERT_TRUE(whole.ok);
        ASSERT_EQ(whole.value, expected);
      }
    }
  }
  // The generator must keep reaching both answers, or the test proves little.
  EXPECT_GT(unchanged, 20000);
  EXPECT_GT(lowered, 20000);
}

// A host the scan calls plain keeps every byte: that holds only while the
// tables call those bytes valid and map A-Z to a-z, in every version.
TEST(FastPaths, AsciiAssumptionsHoldInTheTables) {
  for (UnicodeVersion version : {v16, v17}) {
    for (std::uint32_t cp = 0; cp < 0x80; ++cp) {
      const std::uint32_t* mapping = nullptr;
      std::uint32_t length = 0;
      const IdnaStatus status = version == v16 ? u16::idna_lookup(cp, mapping, length)
                                               : u17::idna_lookup(cp, mapping, length);
      const bool plain = (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') || cp == '-' ||
                         cp == '.';
      if (plain) {
        EXPECT_EQ(status, IdnaStatus::valid) << "U+" << std::hex << cp;
      } else if (cp >= 'A' && cp <= 'Z') {
        ASSERT_EQ(status, IdnaStatus::mapped) << "U+" << std::hex << cp;
        ASSERT_EQ(length, 1u);
        EXPECT_EQ(mapping[0], cp + 0x20);
      }
      char byte = static_cast<char>(cp);
      char lowered = 0;
      host_detail::lower_ascii(&byte, 1, &lowered);
      EXPECT_EQ(static_cast<unsigned char>(lowered),
                (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp);
    }
  }
}

}  // namespace
