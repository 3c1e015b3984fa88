// The lookalike index: a table per kind (matches, and near misses that must
// not match), every single edit and form of a few targets generated here,
// and the index against a plain scan of all targets on random hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "psl/site.hpp"
#include "psl/suffix_list.hpp"
#include "security/lookalike.hpp"
#include "security/skeleton.hpp"
#include "support/lookalike_scan.hpp"
#include "support/sizing.hpp"

using namespace ravelin;
using namespace ravelin_test;

namespace {

const NormalizeOptions host_options{false, false, false, UnicodeVersion::v17_0_0, true};

const std::vector<std::string> default_words = {
    "login",   "secure", "account",  "support", "verify",   "update", "billing", "signin",
    "service", "help",   "online",   "web",     "app",      "pay",    "auth",    "my",
    "mail",    "portal", "official", "bank",    "wallet",   "id",     "home",    "team",
    "info",    "center", "alert",    "confirm", "customer", "www"};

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
        << c.host << ": " << describe(match) << ", expected " << lookalike_kind_name(c.kind)
        << " of target " << *c.target;
  }
}

const std::vector<std::string> brands = {"paypal.com", "google.com",        "wellsfargo.com",
                                         "bücher.de",  "amazon.co.uk",      "ebay.com",
                                         "bing.com",   "xn--80ak6aa92e.com", "barnesandnoble.com"};
constexpr std::size_t paypal = 0, google = 1, wellsfargo = 2, buecher = 3, amazon = 4, ebay = 5,
                      apple_cyrillic = 7, barnes = 8;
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
                            {"g00gle.com", google, homograph},  // "0" is "O" in a skeleton
                            {"раураl.net", paypal, homograph},
                            {"apple.com", apple_cyrillic, homograph},
                            {"www.gօogle.co.uk", google, homograph},
                            // diacritic: equal once marks are folded
                            {"gøøgle.com", google, diacritic},
                            {"pàypal.com", paypal, diacritic},
                            {"ẉellsfargo.com", wellsfargo, diacritic},
                            {"bucher.de", buecher, diacritic},
                            {"wellsfarɢo.com", wellsfargo, diacritic},  // small capital G
                            {"pɑypɑl.com", paypal, homograph},
                            {"ƥayƥal.com", paypal, diacritic},           // p with a hook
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
                            // typo between the folds: a lookalike and an edit at once, or a
                            // letter no skeleton maps; and a dot added
                            {"pȧypall.com", paypal, typo},
                            {"paypa1l.com", paypal, typo},
                            {"wellsfərgo.com", wellsfargo, typo},
                            {"bamesandnobel.com", barnes, typo},  // the target's "rn" as "m"
                            {"pay.pal.com", paypal, typo},
                            {"w.ells.fargo.com", wellsfargo, typo},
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
                            {"ebay.com.evil.example", ebay, embedded},
                            {"paypalcom.example", paypal, embedded},
                            {"amazoncouk.com", amazon, embedded},
                            // combo: the label joined to a common word
                            {"paypal-login.com", paypal, combo},
                            {"secure-paypal.net", paypal, combo},
                            {"paypalsupport.com", paypal, combo},
                            {"my-ebay.com", ebay, combo},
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
                            {"a.b.ebay.evil.example", std::nullopt},  // a short label alone
                            {"myebay.com", std::nullopt},             // or joined directly
                            {"e.bay.com", std::nullopt},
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

// A target whose label is a common word: joined to another word or under
// another suffix, it makes ordinary names, so only the forms that copy its
// look or name the whole site are found.
TEST(Lookalike, TargetLabelThatIsACommonWord) {
  const LookalikeIndex index({"mail.ru", "paypal.com"}, default_words, SuffixList::builtin(),
                             options_for());
  expect_matches(index, {{"web-mail.com", std::nullopt},
                         {"mail-center.de", std::nullopt},
                         {"secure-mail.net", std::nullopt},
                         {"mail.example.org", std::nullopt},
                         {"mail.com", std::nullopt},
                         {"mail.de", std::nullopt},
                         {"rnail.ru", 0, homograph},
                         {"mail.ru.example.org", 0, embedded},
                         {"mail-ru.example.org", 0, embedded},
                         {"mailru.com", 0, embedded},
                         {"paypal-mail.com", 1, combo}});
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
  const std::vector<std::string> targets = {"com",       "paypal.com", "a..b",
                                            "192.0.2.1", "github.io",  "google.com"};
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

// The skeleton as homographs compare it: without case, since the prototype
// of "0" is "O".
std::string skeleton_of(const std::string& text) {
  std::string out;
  EXPECT_TRUE(text_skeleton(text.data(), text.size(), UnicodeVersion::v17_0_0, out)) << text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Every single edit of label a typo may make: each character omitted,
// doubled, replaced (by any letter, digit or hyphen, which covers a key
// next to it, a vowel swap and a bit flip that stays a host character),
// each letter, digit or hyphen inserted, two neighbours swapped.
std::vector<std::string> single_edits(const std::string& label) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789-";
  std::vector<std::string> edits;
  for (std::size_t i = 0; i < label.size(); ++i) {
    edits.push_back(label.substr(0, i) + label.substr(i + 1));
    edits.push_back(label.substr(0, i + 1) + label.substr(i));
    for (const char c : alphabet) edits.push_back(label.substr(0, i) + c + label.substr(i + 1));
    if (i + 1 < label.size()) {
      std::string swapped = label;
      std::swap(swapped[i], swapped[i + 1]);
      edits.push_back(swapped);
    }
  }
  for (std::size_t i = 0; i <= label.size(); ++i) {
    for (const char c : alphabet) edits.push_back(label.substr(0, i) + c + label.substr(i));
  }
  std::sort(edits.begin(), edits.end());
  edits.erase(std::unique(edits.begin(), edits.end()), edits.end());
  edits.erase(std::remove(edits.begin(), edits.end(), label), edits.end());
  return edits;
}

TEST(Lookalike, EveryGeneratedFormIsFoundWithItsKind) {
  struct Target {
    std::string label, suffix;
  };
  const std::vector<Target> targets = {
      {"paypal", "com"}, {"wellsfargo", "com"}, {"amazon", "co.uk"}, {"t-mobile", "de"}};
  std::vector<std::string> names;
  for (const Target& t : targets) names.push_back(t.label + "." + t.suffix);
  const LookalikeIndex index(names, default_words, SuffixList::builtin(), options_for());
  const std::vector<std::string> suffixes = {"com",    "net",   "org", "co",        "de",
                                             "com.br", "co.uk", "io",  "github.io", "xyz"};
  std::size_t checked = 0;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const std::string& label = targets[t].label;
    const std::string& own = targets[t].suffix;
    std::string dotted_suffix = own;
    std::replace(dotted_suffix.begin(), dotted_suffix.end(), '.', '-');
    std::vector<Expected> cases;
    for (const std::string& edit : single_edits(label)) {
      // A leading or trailing hyphen is no host label without the hyphen
      // checks, which these options leave off; the edit stays a typo.
      const LookalikeKind kind = skeleton_of(edit) == skeleton_of(label) ? homograph : typo;
      cases.push_back({edit + "." + own, t, kind});
      cases.push_back({"www." + edit + ".net", t, kind});
    }
    for (const std::string& other : suffixes) {
      if (other != own) cases.push_back({label + "." + other, t, suffix});
    }
    for (const std::string& host :
         {label + "." + own + ".secure-check.net", label + ".secure-login.net",
          "a." + label + ".b.example", label + "-" + dotted_suffix + ".evil.example",
          "www-" + label + "-" + dotted_suffix + ".example",
          "x." + label + "-" + dotted_suffix + "-login.example.org"}) {
      cases.push_back({host, t, embedded});
    }
    for (const std::string& word : default_words) {
      for (const std::string& joined :
           {word + label, word + "-" + label, label + word, label + "-" + word}) {
        cases.push_back({joined + ".net", t, combo});
      }
    }
    checked += cases.size();
    expect_matches(index, cases);
  }
  EXPECT_GT(checked, 4000u);

  // Hosts that share nothing with the targets: letters that none of their
  // labels holds, under the same suffixes.
  std::mt19937 random(28);
  std::vector<Expected> unrelated;
  const std::string letters = "qxzjvkh";
  for (int i = 0; i < 2000; ++i) {
    std::string host;
    const int labels = 1 + static_cast<int>(random() % 3);
    for (int l = 0; l < labels; ++l) {
      const std::size_t size = 1 + random() % 12;
      for (std::size_t k = 0; k < size; ++k) host += letters[random() % letters.size()];
      host += '.';
    }
    host += suffixes[random() % suffixes.size()];
    unrelated.push_back({host, std::nullopt});
  }
  expect_matches(index, unrelated);
}

// Hosts made of the targets' pieces, edited, joined to words, written with
// lookalike letters, under random suffixes, and random hosts besides.
TEST(Lookalike, IndexAgreesWithAPlainScan) {
  std::mt19937 random(2028);
  auto pick = [&](const auto& from) -> const auto& { return from[random() % from.size()]; };
  const std::vector<std::string> suffixes = {"com",       "net", "co.uk",   "de", "com.br",
                                             "github.io", "io",  "example", "jp", "xn--p1ai"};
  const std::vector<std::string> lookalike_letters = {"а", "о",  "р", "е", "à", "ø", "1",
                                                      "0", "rn", "ı", "ẉ", "-", "ß",
                                                      "ɢ", "ʙ", "ə"};
  const std::string letters = "abcdeilmnoprstuwy-";
  auto random_label = [&](std::size_t min, std::size_t max) {
    std::string label;
    const std::size_t size = min + random() % (max - min + 1);
    while (label.size() < size) label += letters[random() % (letters.size() - 1)];
    return label;
  };
  std::vector<std::string> labels = {"paypal", "google",     "amazon", "bank",    "ebay",
                                     "mail",   "wellsfargo", "bücher", "t-mobile"};
  while (labels.size() < 40) labels.push_back(random_label(3, 8));
  std::vector<std::string> targets;
  for (const std::string& label : labels) targets.push_back(label + "." + pick(suffixes));
  targets.push_back("www.paypal.com");
  targets.push_back("com");
  const std::vector<std::string> words = {"login", "my", "secure", "pay", "app", "online", "mail"};

  auto mutate = [&](std::string label) {
    const std::size_t at = label.empty() ? 0 : random() % label.size();
    switch (random() % 7) {
      case 0:
        return label.erase(at, 1);
      case 5:
        return at == 0 ? label : label.insert(at, 1, '.');
      case 1:
        return label.insert(at, 1, letters[random() % letters.size()]);
      case 2:
        return label.replace(at, 1, 1, letters[random() % letters.size()]);
      case 3:
        if (at + 1 < label.size()) std::swap(label[at], label[at + 1]);
        return label;
      case 4:
        return label.replace(at, 1, pick(lookalike_letters));
      default:
        return label;
    }
  };
  // One host of each kind first, so that every kind is reached however few
  // random hosts the build runs.
  std::vector<std::string> hosts = {"раураl.com",  "pàypal.com",       "paypall.com",
                                    "paypal.co",   "paypal.com.evil.example", "paypal-login.com"};
  for (int i = 0; i < ravelin_test::random_cases(3000); ++i) {
    const std::string target_label = pick(labels);
    std::string label;
    switch (random() % 5) {
      case 0:
        label = mutate(target_label);
        break;
      case 1:
        label = mutate(mutate(target_label));
        break;
      case 2:
        label = pick(words) + (random() % 2 ? "-" : "") + target_label;
        break;
      case 3:
        label = target_label + (random() % 2 ? "-" : "") + pick(words);
        break;
      default:
        label = random_label(1, 10);
        break;
    }
    std::string host = label + "." + pick(suffixes);
    switch (random() % 4) {
      case 0:
        host = pick(targets) + "." + host;
        break;
      case 1:
        host = random_label(1, 5) + "." + host;
        break;
      case 2: {
        std::string joined = pick(targets);
        if (random() % 3 == 0) {
          joined.erase(std::remove(joined.begin(), joined.end(), '.'), joined.end());
        } else {
          std::replace(joined.begin(), joined.end(), '.', '-');
        }
        host = (random() % 2 ? "x-" : "") + joined + (random() % 2 ? "-y." : ".") + host;
        break;
      }
      default:
        break;
    }
    hosts.push_back(host);
  }
  for (const std::uint8_t kinds : {std::uint8_t{0x3f}, std::uint8_t{0x15}, std::uint8_t{0x2a}}) {
    LookalikeOptions options = options_for();
    options.kinds = kinds;
    const LookalikeIndex index(targets, words, SuffixList::builtin(), options);
    const std::vector<std::optional<ScanSite>> sites = scan_sites(targets, options);
    std::size_t found = 0;
    std::uint8_t kinds_found = 0;
    for (const std::string& host : hosts) {
      const LookalikeMatch expected = scan_match(host, sites, words, options);
      const LookalikeMatch got = index.match(host.data(), host.size());
      found += expected.found;
      if (expected.found)
        kinds_found |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(expected.kind));
      EXPECT_TRUE(got.found == expected.found && got.target == expected.target &&
                  got.kind == expected.kind && got.distance == expected.distance)
          << host << ": index " << describe(got) << ", scan " << describe(expected);
    }
    EXPECT_GT(found, hosts.size() / 4);
    EXPECT_EQ(kinds_found, kinds) << "a kind the hosts never reached";
  }
}

TEST(Lookalike, FoldMakesLettersPlainBeforeAndAfterTheSkeleton) {
  struct Case {
    std::string text, fold;
  };
  const std::vector<Case> cases = {
      {"gøøgle", "google"}, {"pàypal", "paypal"}, {"ẉellsfargo", "wellsfargo"},
      {"bücher", "bucher"}, {"paypal", "paypal"}, {"раураl", "paypal"},
      // plain letters for hooks and small capitals, before and after the
      // skeleton (the prototype of ᴋ is ĸ); case and letter pairs folded
      {"ᴋɾɗʙ", "krdb"}, {"ᶌɱ", "vm"}, {"g00gle", "google"}, {"rnicrosoft", "microsoft"},
      {"cloud", "doud"}, {"vvells", "wells"}, {"ǝ", "ǝ"},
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
