// Reading a list, and matching a host against it.
//
// What a list may hold, beyond the rules themselves: blank lines and lines
// that begin with "//" (after spaces and tabs, which are trimmed at both
// ends of every line; a line may end in CR LF), a UTF-8 byte order mark
// before the first line, and the four section markers. A line is malformed
// (and the whole list refused) when it is
// - a rule outside both sections, or a marker out of turn: a BEGIN inside an
//   open section, an END of a section that is not open; a section still open
//   at the end of the text is refused on its BEGIN line;
// - a rule holding a space, a tab or another control character (a comment
//   after a rule is one such case: the rule and its comment are not split);
// - a rule with '*' other than as a whole leftmost label before a name
//   ("*.kobe.jp"; not "*", "*kobe.jp", "a.*.jp"), or an exception rule
//   ("!city.kobe.jp") holding one, or an exception of a single label (it
//   would leave no suffix);
// - a name that host normalisation (plain options: no STD3 rules, no
//   hyphen or length checks, no URL rules, the newest Unicode version)
//   rejects, or whose normalised form has an empty label ("a..jp", ".jp",
//   "jp.") or is longer than the 253 bytes of a host name.
// A text without any rule is refused too, on line 0 (no line is at fault).
// A rule repeated in one section is kept as written (and counted), and the
// first of the repeats is the one matching reports.
#include "psl/suffix_list.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "host/normalize.hpp"
#include "psl/builtin_list.hpp"

namespace ravelin {

namespace {

constexpr std::uint32_t no_rule = std::numeric_limits<std::uint32_t>::max();

// FNV-1a over the name's bytes from the last to the first, so that matching
// extends the hash of a host's suffix label by label, leftwards, and hashes
// each byte of the host's tail once.
constexpr std::uint32_t hash_basis = 2166136261u;
inline std::uint32_t hash_step(std::uint32_t hash, char byte) noexcept {
  return (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
}

bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view line) noexcept {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  return line;
}

std::size_t label_count(std::string_view name) noexcept {
  std::size_t count = 1;
  for (char c : name) count += c == '.';
  return count;
}

bool has_empty_label(std::string_view name) noexcept {
  return name.empty() || name.front() == '.' || name.back() == '.' ||
         name.find("..") != std::string_view::npos;
}

enum class Marker { none, begin_icann, end_icann, begin_private, end_private };

Marker marker_of(std::string_view comment) noexcept {
  comment = trim(comment);
  if (comment == "===BEGIN ICANN DOMAINS===") return Marker::begin_icann;
  if (comment == "===END ICANN DOMAINS===") return Marker::end_icann;
  if (comment == "===BEGIN PRIVATE DOMAINS===") return Marker::begin_private;
  if (comment == "===END PRIVATE DOMAINS===") return Marker::end_private;
  return Marker::none;
}

const char* section_name(SuffixSection section) noexcept {
  return section == SuffixSection::icann ? "ICANN" : "private";
}

}  // namespace

// One open-addressing table of the names that matching may look up: every
// rule's name and every tail of one ("amazonaws.com" of
// "compute.amazonaws.com"), so that a host's suffix found in no slot ends the
// search, since no rule can match the labels beyond it. A slot gives its
// name as a tail of a rule's name (compared only when the hashes are equal)
// and the rules that name it, as entries of Index::named: the rule's index
// with its kind and section in the top bits.
struct SuffixList::Index {
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t name_rule = no_rule;  // no_rule: an empty slot
    std::uint16_t name_offset = 0;      // where the name begins in that rule's name
    std::uint16_t named_count = 0;
    std::uint32_t named_first = 0;
  };
  static constexpr unsigned kind_shift = 29;
  static constexpr unsigned section_shift = 31;
  static constexpr std::uint32_t rule_mask = (1u << kind_shift) - 1;

  std::vector<Slot> slots;
  std::uint32_t mask = 0;
  std::vector<std::uint32_t> named;
  std::size_t deepest = 0;  // the most labels of any rule's name

  static std::uint32_t start(std::uint32_t hash, std::uint32_t mask) noexcept {
    return (hash ^ (hash >> 15)) & mask;
  }

  std::string_view slot_name(const Slot& slot, const std::vector<SuffixRule>& rules) const noexcept {
    return rules[slot.name_rule].name.substr(slot.name_offset);
  }

  const Slot* find(std::uint32_t hash, std::string_view name,
                   const std::vector<SuffixRule>& rules) const noexcept {
    for (std::uint32_t at = start(hash, mask);; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.name_rule == no_rule) return nullptr;
      if (slot.hash == hash && slot_name(slot, rules) == name) return &slot;
    }
  }

  void build(const std::vector<SuffixRule>& rules) {
    // Each rule's name and its tails, hashed from the right as match() does.
    struct Tail {
      std::uint32_t hash;
      std::uint32_t rule;
      std::uint16_t offset;
      bool rule_named;  // the whole name: the rule names this tail
    };
    std::vector<Tail> tails;
    for (std::uint32_t i = 0; i < rules.size(); ++i) {
      const std::string_view name = rules[i].name;
      std::uint32_t hash = hash_basis;
      for (std::size_t at = name.size(); at > 0;) {
        while (at > 0 && name[at - 1] != '.') hash = hash_step(hash, name[--at]);
        tails.push_back({hash, i, static_cast<std::uint16_t>(at), at == 0});
        if (at > 0) hash = hash_step(hash, name[--at]);
      }
    }
    // Equal names side by side, each name's rules in the list's order.
    auto name_of = [&rules](const Tail& tail) { return rules[tail.rule].name.substr(tail.offset); };
    std::sort(tails.begin(), tails.end(), [&](const Tail& a, const Tail& b) {
      if (a.hash != b.hash) return a.hash < b.hash;
      const int order = name_of(a).compare(name_of(b));
      return order != 0 ? order < 0 : a.rule < b.rule;
    });
    std::size_t names = 0;
    for (std::size_t i = 0; i < tails.size(); ++i) {
      names += i == 0 || tails[i].hash != tails[i - 1].hash || name_of(tails[i]) != name_of(tails[i - 1]);
    }
    std::size_t capacity = 16;
    while (capacity * 2 < names * 3) capacity *= 2;  // at most two thirds full
    slots.assign(capacity, Slot{});
    mask = static_cast<std::uint32_t>(capacity - 1);
    for (std::size_t i = 0; i < tails.size();) {
      const Tail& first = tails[i];
      Slot slot{first.hash, first.rule, first.offset, 0, static_cast<std::uint32_t>(named.size())};
      for (; i < tails.size() && tails[i].hash == first.hash && name_of(tails[i]) == name_of(first); ++i) {
        if (!tails[i].rule_named) continue;
        const SuffixRule& rule = rules[tails[i].rule];
        const std::uint32_t kind_and_section = static_cast<std::uint32_t>(rule.kind) << kind_shift |
                                               static_cast<std::uint32_t>(rule.section) << section_shift;
        // A repeat of a rule already named here can never be the one reported.
        const bool repeat = std::any_of(named.begin() + slot.named_first, named.end(),
                                        [&](std::uint32_t entry) {
                                          return (entry & ~rule_mask) == kind_and_section;
                                        });
        if (repeat) continue;
        named.push_back(tails[i].rule | kind_and_section);
        ++slot.named_count;
      }
      std::uint32_t at = start(slot.hash, mask);
      while (slots[at].name_rule != no_rule) at = (at + 1) & mask;
      slots[at] = slot;
    }
    named.shrink_to_fit();
  }
};

SuffixList::SuffixList() : index_(std::make_unique<Index>()) {}
SuffixList::~SuffixList() = default;

const SuffixListInfo& SuffixList::info() const noexcept { return info_; }
const std::vector<SuffixRule>& SuffixList::rules() const noexcept { return rules_; }

std::unique_ptr<SuffixList> SuffixList::parse(std::string_view text, std::string source,
                                              std::size_t& error_line, std::string& error) {
  std::unique_ptr<SuffixList> list(new SuffixList());
  list->info_.source = std::move(source);
  auto fail = [&](std::size_t line, std::string why) {
    error_line = line;
    error = std::move(why);
    return nullptr;
  };
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);

  const NormalizeOptions plain{false, false, false, default_unicode_version, false};
  std::string ascii;
  // Where each rule's text and name lie in the storage, which grows while
  // the text is read: the views are made once it is whole.
  struct Placed {
    std::size_t text_at, text_size, name_at, name_size;
    SuffixRuleKind kind;
    SuffixSection section;
  };
  std::vector<Placed> placed_rules;
  std::string& storage = list->storage_;
  bool in_section = false;
  SuffixSection section = SuffixSection::icann;
  std::size_t section_line = 0;
  std::size_t line_number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(at, end - at));
    at = end + 1;
    ++line_number;
    if (line.empty()) continue;

    if (line.substr(0, 2) == "//") {
      const Marker marker = marker_of(line.substr(2));
      if (marker == Marker::none) continue;
      const bool begin = marker == Marker::begin_icann || marker == Marker::begin_private;
      const SuffixSection named = marker == Marker::begin_icann || marker == Marker::end_icann
                                      ? SuffixSection::icann
                                      : SuffixSection::private_domains;
      if (begin && in_section) {
        return fail(line_number, std::string("the ") + section_name(named) +
                                     " section begins inside the " + section_name(section) +
                                     " section, begun on line " + std::to_string(section_line));
      }
      if (!begin && (!in_section || section != named)) {
        return fail(line_number, std::string("the end of the ") + section_name(named) +
                                     " section, which is not open");
      }
      in_section = begin;
      section = named;
      section_line = line_number;
      continue;
    }

    auto quoted = [line] { return "\"" + std::string(line) + "\""; };
    if (!in_section) {
      return fail(line_number, "the rule " + quoted() + " stands outside the ICANN and private sections");
    }
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte <= 0x20 || byte == 0x7F) {
        return fail(line_number, "the rule " + quoted() + " holds a space or a control character");
      }
    }
    SuffixRuleKind kind = SuffixRuleKind::normal;
    std::string_view name = line;
    if (name.front() == '!') {
      kind = SuffixRuleKind::exception;
      name.remove_prefix(1);
    } else if (name.substr(0, 2) == "*.") {
      kind = SuffixRuleKind::wildcard;
      name.remove_prefix(2);
    }
    if (name.find('*') != std::string_view::npos) {
      return fail(line_number, kind == SuffixRuleKind::exception
                                   ? "the exception rule " + quoted() + " holds a wildcard"
                                   : "the rule " + quoted() +
                                         " has '*' other than as a whole leftmost label "
                                         "before a name (as in \"*.kobe.jp\")");
    }
    if (has_empty_label(name)) {
      return fail(line_number, "the rule " + quoted() + " has an empty label");
    }
    const HostOutcome outcome = host_normalize_into(name.data(), name.size(), plain, ascii);
    if (!outcome.ok) {
      return fail(line_number, "the rule " + quoted() + " is not a valid host name (" +
                                   host_error_name(outcome.error) + ")");
    }
    const std::string_view normal = outcome.ascii_is_text ? name : std::string_view(ascii);
    if (has_empty_label(normal)) {
      return fail(line_number, "the rule " + quoted() + " has an empty label");
    }
    if (normal.size() > 253) {
      return fail(line_number, "the rule " + quoted() + " is longer than a host name may be");
    }
    const std::size_t labels = label_count(normal);
    if (kind == SuffixRuleKind::exception && labels < 2) {
      return fail(line_number, "the exception rule " + quoted() +
                                   " has a single label, which would leave no suffix");
    }
    list->index_->deepest = std::max(list->index_->deepest, labels);
    ++list->info_.counts[static_cast<std::size_t>(section)][static_cast<std::size_t>(kind)];
    Placed placed{storage.size(), line.size(), 0, normal.size(), kind, section};
    storage += line;
    if (outcome.ascii_is_text) {
      placed.name_at = placed.text_at + (line.size() - name.size());
    } else {
      placed.name_at = storage.size();
      storage += normal;
    }
    placed_rules.push_back(placed);
  }
  if (in_section) {
    return fail(section_line, std::string("the ") + section_name(section) +
                                  " section begun here is not ended");
  }
  if (placed_rules.empty()) return fail(0, "the text holds no rule");
  if (placed_rules.size() > Index::rule_mask) return fail(0, "the text holds too many rules");
  storage.shrink_to_fit();
  const std::string_view stored = storage;
  list->rules_.reserve(placed_rules.size());
  for (const Placed& placed : placed_rules) {
    list->rules_.push_back(SuffixRule{stored.substr(placed.text_at, placed.text_size),
                                      stored.substr(placed.name_at, placed.name_size),
                                      placed.kind, placed.section});
  }
  list->index_->build(list->rules_);
  return list;
}

SuffixMatch SuffixList::match(std::string_view host, SectionChoice sections) const noexcept {
  const Index& index = *index_;
  SuffixMatch best;
  const SuffixRule* exception_rule = nullptr;
  std::size_t exception_labels = 0;
  std::uint32_t hash = hash_basis;
  std::size_t labels = 0;
  // Label by label from the right, while the suffix is a name or a tail of
  // one; whether one more label lies beyond is all a wildcard needs.
  for (std::size_t at = host.size(); at > 0 && labels < index.deepest;) {
    while (at > 0 && host[at - 1] != '.') hash = hash_step(hash, host[--at]);
    ++labels;
    const Index::Slot* slot = index.find(hash, host.substr(at), rules_);
    if (slot == nullptr) break;
    const bool label_beyond = at > 0;
    // Of the rules of one kind naming the suffix, the first in the list of
    // the sections chosen, an ICANN one first under "all".
    const SuffixRule* of_kind[3] = {nullptr, nullptr, nullptr};
    for (std::uint32_t k = 0; k < slot->named_count; ++k) {
      const std::uint32_t entry = index.named[slot->named_first + k];
      const auto section = static_cast<SuffixSection>(entry >> Index::section_shift);
      if ((sections == SectionChoice::icann && section != SuffixSection::icann) ||
          (sections == SectionChoice::private_domains && section != SuffixSection::private_domains)) {
        continue;
      }
      const SuffixRule*& held = of_kind[(entry >> Index::kind_shift) & 3u];
      const SuffixRule* rule = &rules_[entry & Index::rule_mask];
      if (held == nullptr || (held->section != SuffixSection::icann && section == SuffixSection::icann)) {
        held = rule;
      }
    }
    // Equal counts: a rule that names the suffix is reported over the
    // wildcard one label up that covers it.
    if (const SuffixRule* rule = of_kind[static_cast<std::size_t>(SuffixRuleKind::normal)]) {
      best = {labels, rule};
    }
    const SuffixRule* wildcard = of_kind[static_cast<std::size_t>(SuffixRuleKind::wildcard)];
    if (wildcard != nullptr && label_beyond && labels + 1 > best.suffix_labels) {
      best = {labels + 1, wildcard};
    }
    if (const SuffixRule* rule = of_kind[static_cast<std::size_t>(SuffixRuleKind::exception)]) {
      exception_rule = rule;
      exception_labels = labels;
    }
    if (label_beyond) hash = hash_step(hash, host[--at]);
  }
  if (exception_rule != nullptr) return {exception_labels - 1, exception_rule};
  if (best.rule != nullptr) return best;
  return {host.empty() ? 0u : 1u, nullptr};
}

const SuffixList& SuffixList::builtin() {
  static const std::unique_ptr<const SuffixList> list = [] {
    std::string text;
    text.reserve(builtin_suffix_list::text_size);
    for (std::size_t i = 0; i < builtin_suffix_list::chunk_count; ++i) {
      text += builtin_suffix_list::chunks[i];
    }
    std::size_t error_line = 0;
    std::string error;
    std::unique_ptr<SuffixList> parsed = parse(text, "built-in", error_line, error);
    // The generator writes only what parse() accepts, and a test holds it to
    // that: a failure here is a broken build.
    if (!parsed) {
      throw std::logic_error("the built-in suffix list, line " + std::to_string(error_line) +
                             ": " + error);
    }
    parsed->info_.commit = builtin_suffix_list::commit;
    parsed->info_.date = builtin_suffix_list::date;
    return std::unique_ptr<const SuffixList>(std::move(parsed));
  }();
  return *list;
}

}  // namespace ravelin
