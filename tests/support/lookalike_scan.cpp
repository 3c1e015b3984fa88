// The plain scan of the lookalike kinds: every target tried in turn by the
// definitions, written from them without the index's shortcuts, to check
// the index and to time it against.
#include "support/lookalike_scan.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "psl/site.hpp"
#include "security/skeleton.hpp"

namespace ravelin_test {

using namespace ravelin;

namespace {

// An empty text gives one empty part, and neighbouring separators give an empty part between them,
// so the result holds at least one entry. After the last separator `at` is npos, and substr clamps
// the huge length to the end of the text.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(by, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

// Cuts the host into the forms that scan_kind compares, using the offsets host_site_into reports
// for the ASCII and the Unicode spelling.
std::optional<ScanSite> scan_site(const std::string& host, const LookalikeOptions& options) {
  std::string ascii, unicode;
  const SiteOutcome o =
      host_site_into(host.data(), host.size(), options.host, SuffixList::builtin(),
                     options.sections, UnknownSuffix::implicit, ascii, &unicode);
  if (!o.host.ok || !o.has_suffix || o.registrable_begin == std::string::npos) return std::nullopt;
  // A root dot would otherwise end up in site and suffix and add an empty last label. The offsets
  // count from the front, so they stay valid.
  if (!ascii.empty() && ascii.back() == '.') ascii.pop_back();
  if (!unicode.empty() && unicode.back() == '.') unicode.pop_back();
  ScanSite site;
  site.site = ascii.substr(o.registrable_begin);
  site.suffix = ascii.substr(o.suffix_begin);
  site.label = ascii.substr(o.registrable_begin, o.suffix_begin - 1 - o.registrable_begin);
  // The Unicode text needs its own offsets, since a label's "xn--" form and its UTF-8 form differ
  // in length.
  site.unicode_label = unicode.substr(o.unicode_registrable_begin,
                                      o.unicode_suffix_begin - 1 - o.unicode_registrable_begin);
  text_skeleton(site.unicode_label.data(), site.unicode_label.size(), options.host.version,
                site.skeleton);
  for (char& c : site.skeleton) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  lookalike_fold(site.unicode_label.data(), site.unicode_label.size(), options.host.version,
                 site.fold);
  site.labels = split(ascii, '.');
  // "a.b.example.com" has 4 labels and its site 2, so labels[0] and labels[1] are the subdomain.
  site.subdomain_labels = site.labels.size() - split(site.site, '.').size();
  return site;
}

namespace {

// Decodes UTF-8 without validating it, so that damerau_distance counts a non-ASCII letter as one
// edit and not one per byte. The bytes C3 BC give n = 2, then 0x03 << 6 | 0x3C = 0xFC.
std::u32string code_points(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += static_cast<char32_t>(cp);
    i += n;
  }
  return out;
}

// d[i][j] is the least number of insertions, deletions, substitutions and swaps of neighbours that
// turns the first i units of a into the first j of b. A unit is a byte or a code point, depending
// on Text.
template <class Text>
std::size_t damerau_distance(const Text& a, const Text& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap counts as one edit where two substitutions would count 2: for "exmaple" and
      // "example", d[4][4] becomes d[2][2] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// Looks for run as consecutive entries lying wholly within the first `end` entries of parts. The
// bound is written as a sum because end - run.size() would wrap around for a run longer than end.
bool holds_run(const std::vector<std::string>& parts, std::size_t end,
               const std::vector<std::string>& run) {
  for (std::size_t i = 0; i + run.size() <= end; ++i) {
    if (std::equal(run.begin(), run.end(), parts.begin() + static_cast<std::ptrdiff_t>(i))) {
      return true;
    }
  }
  return false;
}

// The first kind that matches is returned, so the order of the checks decides between kinds when a
// host fits several.
std::optional<LookalikeKind> scan_kind(const ScanSite& host, const ScanSite& target,
                                       const std::vector<std::string>& words,
                                       const LookalikeOptions& options) {
  auto on = [&](LookalikeKind kind) {
    return (options.kinds >> static_cast<unsigned>(kind) & 1u) != 0;
  };
  const std::string& l = host.label;
  const std::string& lt = target.label;
  // Equal labels are left to the suffix check below; here the labels must differ and yet share a
  // skeleton.
  if (on(LookalikeKind::homograph) && l != lt && host.skeleton == target.skeleton)
    return LookalikeKind::homograph;
  if (on(LookalikeKind::diacritic) && l != lt && host.fold == target.fold)
    return LookalikeKind::diacritic;
  // Short targets lie within one edit of too many labels, so typo, the bare embedded label and
  // words glued on without a hyphen all require this length, counted on the ASCII form.
  const bool distinct = lt.size() >= options.distinct_label_length;
  if (on(LookalikeKind::typo) && distinct) {
    if (damerau_distance(l, lt) == 1 ||
        damerau_distance(code_points(host.fold), code_points(target.fold)) == 1) {
      return LookalikeKind::typo;
    }
    // A dot added: the label joined to some of the subdomain's last labels.
    std::string joined = l;
    // Joins from the nearest subdomain label outwards: "exam.ple.com" starts from "ple" and
    // reaches "example" after one step. With no subdomain the loop body doesn't run.
    for (std::size_t i = host.subdomain_labels; i-- > 0;) {
      joined = host.labels[i] + joined;
      if (joined == lt) return LookalikeKind::typo;
    }
  }
  const bool common_word = std::find(words.begin(), words.end(), lt) != words.end();
  if (on(LookalikeKind::suffix) && l == lt && host.suffix != target.suffix && !common_word)
    return LookalikeKind::suffix;
  if (on(LookalikeKind::embedded)) {
    // In "example.com.login.net" the two subdomain labels hold the whole target site. Stopping at
    // subdomain_labels keeps the host's own registrable label out of the run.
    if (holds_run(host.labels, host.subdomain_labels, split(target.site, '.')) ||
        (distinct && holds_run(host.labels, host.subdomain_labels, {lt}))) {
      return LookalikeKind::embedded;
    }
    std::string joined = target.site;
    std::replace(joined.begin(), joined.end(), '.', '-');
    std::string dotless = target.site;
    dotless.erase(std::remove(dotless.begin(), dotless.end(), '.'), dotless.end());
    // Here the registrable label is searched too. Splitting at hyphens makes whole pieces match:
    // "example-com-login" holds example, com for the target "example.com", while "myexample-com"
    // does not.
    for (const std::string& label : host.labels) {
      const std::vector<std::string> parts = split(label, '-');
      if (holds_run(parts, parts.size(), split(joined, '-')) ||
          holds_run(parts, parts.size(), split(dotless, '-'))) {
        return LookalikeKind::embedded;
      }
    }
  }
  if (on(LookalikeKind::combo) && !common_word) {
    for (const std::string& w : words) {
      // An empty word would make the target's own label count as a combination, hence the test.
      if (!w.empty() && ((distinct && (l == w + lt || l == lt + w)) || l == w + "-" + lt ||
                         l == lt + "-" + w)) {
        return LookalikeKind::combo;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::optional<ScanSite>> scan_sites(const std::vector<std::string>& targets,
                                                const LookalikeOptions& options) {
  std::vector<std::optional<ScanSite>> sites;
  // A rejected target keeps its place as an empty entry, so that an index into sites is also an
  // index into targets.
  for (const std::string& t : targets) sites.push_back(scan_site(t, options));
  return sites;
}

LookalikeMatch scan_match(const std::string& host,
                          const std::vector<std::optional<ScanSite>>& sites,
                          const std::vector<std::string>& words, const LookalikeOptions& options) {
  LookalikeMatch best;
  const std::optional<ScanSite> h = scan_site(host, options);
  if (!h) return best;
  // This pass must finish before any kind is tried: a host on one target's own site is not
  // reported as a lookalike of another.
  for (const std::optional<ScanSite>& t : sites) {
    if (t && t->site == h->site) return best;
  }
  for (std::size_t t = 0; t < sites.size(); ++t) {
    if (!sites[t]) continue;
    const std::optional<LookalikeKind> kind = scan_kind(*h, *sites[t], words, options);
    // The lowest kind value wins, and the strict comparison keeps the earliest target among
    // equals.
    if (kind && (!best.found || *kind < best.kind)) {
      best.found = true;
      best.target = t;
      best.kind = *kind;
      best.distance = *kind == LookalikeKind::typo ? 1 : 0;
    }
  }
  return best;
}

}  // namespace ravelin_test
