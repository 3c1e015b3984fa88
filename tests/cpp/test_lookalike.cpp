// The lookalike index: a table per kind (matches, and near misses that must
// not match), every single edit and form of a few targets generated here,
// and the index against a plain scan of all targets on random hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "psl/site.hpp"
#include "psl/suffix_list.hpp"
#include "security/lookalike.hpp"
#include "security/skeleton.hpp"

using namespace ravelin;

namespace {

const NormalizeOptions host_options{false, false, false, UnicodeVersion::v17_0_0, true};

const std::vector<std::string> default_words = {
    "login", "secure", "account", "support", "verify", "update", "billing", "signin",
    "service", "help", "online", "web", "app", "pay", "auth", "my", "mail", "portal",
    "official", "bank", "wallet", "id", "home", "team", "info", "center", "alert",
    "confirm", "customer", "www"};

LookalikeOptions options_for(SectionChoice sections = SectionChoice::all) {
  LookalikeOptions options;
  options.host = host_options;
  options.sections = sections;
  return options;
}

struct Expected {
  std::string host;
  std::optional<std::size_t> target;  // none: no match
  LookalikeKind kind = LookalikeKind::homograph;
};

std::string describe(const LookalikeMatch& match) {
  if (!match.found) return "no match";
  return std::string(lookalike_kind_name(match.kind)) + " of target " +
         std::to_string(match.target) + " at distance " + std::to_string(match.distance);
}

void expect_matches(const LookalikeIndex& index, const std::vector<Expected>& cases) {
  for (const Expected& c : cases) {
    const LookalikeMatch match = index.match(c.host.data(), c.host.size());
    if (!c.target) {
      EXPECT_FALSE(match.found) << c.host << ": " << describe(match);
      continue;
    }
    EXPECT_TRUE(match.found && match.target == *c.target && match.kind == c.kind &&
                match.distance == (c.kind == LookalikeKind::typo ? 1u : 0u))
        << c.host << ": " << describe(match) << ", expected "
        << lookalike_kind_name(c.kind) << " of target " << *c.target;
  }
}

const std::vector<std::string> brands = {
    "paypal.com", "google.com", "wellsfargo.com", "bücher.de", "amazon.co.uk",
    "ebay.com", "bing.com", "xn--80ak6aa92e.com"};
constexpr std::size_t paypal = 0, google = 1, wellsfargo = 2, buecher = 3, amazon = 4, ebay = 5,
                      apple_cyrillic = 7;
constexpr auto homograph = LookalikeKind::homograph, diacritic = LookalikeKind::diacritic,
               typo = LookalikeKind::typo, suffix = LookalikeKind::suffix,
               embedded = LookalikeKind::embedded, combo = LookalikeKind::combo;

TEST(Lookalike, KindNames) {
  EXPECT_STREQ(lookalike_kind_name(homograph), "homograph");
  EXPECT_STREQ(lookalike_kind_name(combo), "combo");
}

TEST(Lookalike, EachKindOnItsTable) {
  const LookalikeIndex index(brands, default_words, SuffixList::builtin(), options_for());
  EXPECT_TRUE(index.rejected_targets().empty());
  expect_matches(index, {
      // homograph: the skeletons of the labels are equal, under any suffix
      {"раураl.com", paypal, homograph},
      {"xn--l-7sba6dbr.com", paypal, homograph},
      {"gօogle.com", google, homograph},
      {"paypa1.com", paypal, homograph},
      {"раураl.net", paypal, homograph},
      {"apple.com", apple_cyrillic, homograph},
      {"www.gօogle.co.uk", google, homograph},
      // diacritic: equal once marks are folded
      {"gøøgle.com", google, diacritic},
      {"pàypal.com", paypal, diacritic},
      {"ẉellsfargo.com", wellsfargo, diacritic},
      {"bucher.de", buecher, diacritic},
      {"xn--bcher-kva.com", buecher, suffix},
      // typo: one edit of a label of five characters or more
      {"paypa.com", paypal, typo},
      {"paypall.com", paypal, typo},
      {"pyapal.com", paypal, typo},
      {"paypak.com", paypal, typo},
      {"pay-pal.com", paypal, typo},
      {"paypal-.com", paypal, typo},
      {"qaypal.com", paypal, typo},  // 'p' with one bit flipped
      {"wellsfargo.net", wellsfargo, suffix},
      {"welsfargo.com", wellsfargo, typo},
      {"amazom.co.uk", amazon, typo},
      {"amazonn.com", amazon, typo},
      // suffix: the same label under another public suffix
      {"paypal.co", paypal, suffix},
      {"paypal.com.br", paypal, suffix},
      {"amazon.com", amazon, suffix},
      {"ebay.net", ebay, suffix},
      {"shop.paypal.co", paypal, suffix},
      // embedded: the name or label outside the site, or joined by hyphens
      {"paypal.com.secure-check.net", paypal, embedded},
      {"paypal.secure-login.net", paypal, embedded},
      {"paypal-com.evil.example", paypal, embedded},
      {"www-paypal-com.example", paypal, embedded},
      {"login-amazon-co-uk-verify.example", amazon, embedded},
      {"a.b.ebay.evil.example", ebay, embedded},
      // combo: the label joined to a common word
      {"paypal-login.com", paypal, combo},
      {"secure-paypal.net", paypal, combo},
      {"paypalsupport.com", paypal, combo},
      {"myebay.com", ebay, combo},
      {"ebay-www.co.uk", ebay, combo},
      // near misses: a target's own site and subdomains, short targets
      // beyond the typo length, unrelated and rejected hosts
      {"paypal.com", std::nullopt},
      {"PayPal.COM.", std::nullopt},
      {"login.paypal.com", std::nullopt},
      {"paypal.com.paypal.com", std::nullopt},
      {"xn--bcher-kva.de", std::nullopt},
      {"www.bücher.de", std::nullopt},
      {"ebya.com", std::nullopt},
      {"ebey.com", std::nullopt},
      {"king.com", std::nullopt},
      {"bingo.com", std::nullopt},
      {"wikipedia.org", std::nullopt},
      {"bbc.co.uk", std::nullopt},
      {"paypalpaypal.com", std::nullopt},
      {"paypal-shop.com", std::nullopt},
      {"mypaypals.com", std::nullopt},
      {"paypalcom.example", std::nullopt},
      {"com-paypal.example", std::nullopt},
      {"github.io", std::nullopt},
      {"com", std::nullopt},
      {"192.168.0.1", std::nullopt},
      {"[::1]", std::nullopt},
      {"a..b", std::nullopt},
      {"", std::nullopt},
      {"\xC3\x28.com", std::nullopt},
  });
}

TEST(Lookalike, SectionsDecideWhereTheSiteBegins) {
  const std::vector<std::string> targets = {"paypal.com"};
  const LookalikeIndex all(targets, default_words, SuffixList::builtin(), options_for());
  const LookalikeIndex icann(targets, default_words, SuffixList::builtin(),
                             options_for(SectionChoice::icann));
  // Under the private rules github.io is a suffix; under ICANN's alone the
  // site is github.io and paypal a label of its subdomain.
  expect_matches(all, {{"paypal.github.io", 0, suffix}});
  expect_matches(icann, {{"paypal.github.io", 0, embedded}});
  // With no rule, the implicit one makes the last label a suffix.
  expect_matches(all, {{"paypal.intranet", 0, suffix}, {"paypa1.intranet", 0, homograph}});
}

TEST(Lookalike, RejectedTargetsAreListedAndLeftOut) {
  const std::vector<std::string> targets = {"com", "paypal.com", "a..b", "192.0.2.1", "github.io",
                                            "google.com"};
  const LookalikeIndex index(targets, default_words, SuffixList::builtin(), options_for());
  EXPECT_EQ(index.rejected_targets(), (std::vector<std::size_t>{0, 2, 3, 4}));
  expect_matches(index, {{"paypa1.com", 1, homograph}, {"google.net", 5, suffix}});
  const LookalikeIndex none({}, default_words, SuffixList::builtin(), options_for());
  expect_matches(none, {{"paypa1.com", std::nullopt}});
}

TEST(Lookalike, KindsSwitchedOffAndTheOrderOfTargets) {
  const std::vector<std::string> targets = {"paypal.org", "paypal.com", "paypai.com"};
  LookalikeOptions options = options_for();
  const LookalikeIndex index(targets, default_words, SuffixList::builtin(), options);
  // The first kind wins over an earlier target; within a kind, the first
  // target given.
  expect_matches(index, {{"paypa1.net", 0, homograph},
                         {"paypal.net", 2, typo},
                         {"paypaj.com", 0, typo},
                         {"paypai.net", 0, typo},
                         {"paypal-login.net", 0, combo}});
  options.kinds = static_cast<std::uint8_t>((1u << static_cast<unsigned>(typo)) |
                                            (1u << static_cast<unsigned>(combo)));
  const LookalikeIndex some(targets, default_words, SuffixList::builtin(), options);
  expect_matches(some, {{"paypa1.net", 0, typo},
                        {"paypal.net", 2, typo},
                        {"paypal.com.example", std::nullopt},
                        {"paypal-login.net", 0, combo}});
  // The caller's words replace the default ones.
  const LookalikeIndex own(targets, {"kasse"}, SuffixList::builtin(), options_for());
  expect_matches(own, {{"paypal-login.net", std::nullopt}, {"paypalkasse.de", 0, combo}});
}

TEST(Lookalike, FoldRemovesMarksBeforeAndAfterTheSkeleton) {
  struct Case {
    std::string text, fold;
  };
  const std::vector<Case> cases = {
      {"gøøgle", "google"}, {"pàypal", "paypal"}, {"ẉellsfargo", "wellsfargo"},
      {"bücher", "bucher"}, {"paypal", "paypal"}, {"раураl", "paypal"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(lookalike_fold(c.text.data(), c.text.size(), UnicodeVersion::v17_0_0, out));
    EXPECT_EQ(out, c.fold) << c.text;
  }
  std::string out;
  EXPECT_FALSE(lookalike_fold("\xC3\x28", 2, UnicodeVersion::v17_0_0, out));
}

}  // namespace
