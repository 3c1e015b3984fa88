// The Public Suffix List: which names are public suffixes, under which
// anyone may register a name (com, co.uk, github.io), and so where a host's
// registrable domain, its site, begins.
//
// A list is read from text in the published format: one rule per line,
// comments ("//") and blank lines skipped, the rules between the
// "===BEGIN ICANN DOMAINS===" and "===END ICANN DOMAINS===" markers in the
// ICANN section and those between the PRIVATE DOMAINS markers in the private
// section; a rule is a name ("com", "co.uk", "食狮.公司.cn"), a wildcard
// ("*.kobe.jp": every name one label below) or an exception
// ("!city.kobe.jp": not a suffix, though a wildcard covers it). Rules are
// held in their ASCII form (as host_normalize() writes a host).
//
// Matching follows the list's algorithm: of the rules that match a host
// (those of the sections chosen), an exception prevails, else the one with
// the most labels; with none, the implicit rule "*" (the last label).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

enum class SuffixSection : std::uint8_t { icann, private_domains };
enum class SuffixRuleKind : std::uint8_t { normal, wildcard, exception };
// Which rules may prevail: the choice is made before matching, so that
// "icann" never borrows a private rule.
enum class SectionChoice : std::uint8_t { all, icann, private_domains };

// The texts are views of the list's own storage, valid while the list
// lives: the ten thousand rules of the built-in list take a third of the
// memory they would as strings of their own.
struct SuffixRule {
  std::string_view text;  // as written in the list: "*.kobe.jp", "!city.kobe.jp", "食狮.公司.cn"
  std::string_view name;  // its ASCII form without "*." or "!": "kobe.jp", "xn--85x722f.xn--55qx5d.cn"
  SuffixRuleKind kind;
  SuffixSection section;
};

// The outcome of matching one host: the count of its rightmost labels that
// make its public suffix, and the prevailing rule (null for the implicit
// rule). An exception rule's suffix is the rule without its first label.
struct SuffixMatch {
  std::size_t suffix_labels = 0;
  const SuffixRule* rule = nullptr;
};

// Where a list came from and what it holds.
struct SuffixListInfo {
  std::string source;  // "built-in", or the file's path as given
  std::string commit;  // the built-in list's commit; empty for a file
  std::string date;    // the built-in list's date; empty for a file
  // Rule counts: [section][kind], in the enumerators' order.
  std::array<std::array<std::size_t, 3>, 2> counts{};
};

class SuffixList {
 public:
  // Reads text in the published format. On a malformed line returns null,
  // with the 1-based line number and what is wrong with it in error.
  static std::unique_ptr<SuffixList> parse(std::string_view text, std::string source,
                                           std::size_t& error_line, std::string& error);

  // The list built into the package, made on first use (thread-safe).
  static const SuffixList& builtin();

  // host: an ASCII host as host_normalize() gives it, without a trailing
  // dot and without empty labels. Time linear in the host's length, however
  // many labels it has.
  SuffixMatch match(std::string_view host, SectionChoice sections) const noexcept;

  const SuffixListInfo& info() const noexcept;
  const std::vector<SuffixRule>& rules() const noexcept;

  ~SuffixList();
  SuffixList(const SuffixList&) = delete;
  SuffixList& operator=(const SuffixList&) = delete;

 private:
  SuffixList();
  struct Index;
  std::string storage_;  // the rules' texts, and each ASCII name that is not its text's tail
  std::vector<SuffixRule> rules_;
  SuffixListInfo info_;
  std::unique_ptr<Index> index_;
};

}  // namespace ravelin
