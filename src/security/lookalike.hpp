// Which site a host imitates: a host's registrable label and suffix
// compared with those of a list of target sites, by the kinds of imitation
// phishing uses. The targets are indexed once, so that a host costs a few
// hash lookups whatever the number of targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/normalize.hpp"
#include "psl/suffix_list.hpp"

namespace ravelin {

// In the order that decides between kinds when a host matches several
// targets: the first kind wins, then the first target given.
enum class LookalikeKind : std::uint8_t { homograph, diacritic, typo, suffix, embedded, combo };
constexpr std::size_t lookalike_kind_count = 6;

// "homograph", "diacritic", ...
const char* lookalike_kind_name(LookalikeKind kind) noexcept;

// What "diacritic" compares: text[0, size) in NFD with its nonspacing marks
// removed and each Latin letter with a hook, stroke, bar or small capital
// written as its plain letter ("ɗ", "ʙ"), its skeleton, and that with its
// marks removed and its letters made plain again (so that "ø", whose
// prototype is "o" with a combining stroke, folds to "o"); then
// ASCII capitals in lower case (the prototype of "0" is "O") and the pairs
// "rn", "cl" and "vv" as the letter they read as ("m", "d", "w"), so that an
// ASCII label of letters without these pairs is its own fold, and a typo
// keeps its distance in the fold.
// False, leaving out with no meaning, for a version outside the registry or
// text that is not valid UTF-8.
bool lookalike_fold(const char* text, std::size_t size, UnicodeVersion version, std::string& out);

struct LookalikeOptions {
  NormalizeOptions host;  // how hosts and targets are normalised
  SectionChoice sections = SectionChoice::all;
  // Which kinds are looked for, bit (1 << kind).
  std::uint8_t kinds = (1u << lookalike_kind_count) - 1;
  // A target label shorter than this is too common a string to look for
  // by a typo, alone in another host's subdomain, or joined to a word
  // without a hyphen: too many real sites would match.
  std::size_t distinct_label_length = 5;
};

// A host's match: the index of the target it imitates (in the order given),
// the kind, and the edit distance for a typo (0 for the other kinds).
struct LookalikeMatch {
  bool found = false;
  std::size_t target = 0;
  LookalikeKind kind = LookalikeKind::homograph;
  std::size_t distance = 0;
};

class LookalikeIndex {
 public:
  // targets: sites in any form (host_normalize() input); words: the common
  // words of "combo" (ASCII, lower case). A target that is rejected, or has
  // no registrable domain, is left out and listed in rejected_targets().
  LookalikeIndex(const std::vector<std::string>& targets, const std::vector<std::string>& words,
                 const SuffixList& list, const LookalikeOptions& options);
  ~LookalikeIndex();
  LookalikeIndex(const LookalikeIndex&) = delete;
  LookalikeIndex& operator=(const LookalikeIndex&) = delete;

  const std::vector<std::size_t>& rejected_targets() const noexcept;

  // The match of one host (any form). A rejected host, one without a
  // registrable domain, and a host that is a target's site or a subdomain
  // of it match nothing.
  LookalikeMatch match(const char* text, std::size_t size) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ravelin
