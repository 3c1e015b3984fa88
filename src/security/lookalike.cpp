#include "security/lookalike.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utf8.hpp"
#include "psl/site.hpp"
#include "security/scratch.hpp"
#include "security/skeleton.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

using namespace security_detail;

const char* lookalike_kind_name(LookalikeKind kind) noexcept {
  switch (kind) {
    case LookalikeKind::homograph:
      return "homograph";
    case LookalikeKind::diacritic:
      return "diacritic";
    case LookalikeKind::typo:
      return "typo";
    case LookalikeKind::suffix:
      return "suffix";
    case LookalikeKind::embedded:
      return "embedded";
    case LookalikeKind::combo:
      return "combo";
  }
  return "";
}

namespace {

// Drops the nonspacing marks of points[0, count) and writes each Latin
// letter with a hook, stroke, bar or small capital as its plain letter (the
// confusable data maps some of them elsewhere or not at all: ᴋ, ɾ, ʙ);
// returns the count kept.
template <class Tables>
std::size_t plain_letters(std::uint32_t* points, std::size_t count) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t cp = points[i];
    if (cp < 0x80) {
      points[kept++] = cp;
    } else if (cp < 0x300 || !Tables::is_nonspacing_mark(cp)) {
      const char letter = Tables::latin_letter_base(cp);
      points[kept++] = letter != 0 ? static_cast<std::uint32_t>(letter) : cp;
    }
  }
  return kept;
}

// ASCII capitals to lower case, and the pairs of letters that read as one
// ("rn" as "m", whose prototype it is; "cl" as "d" and "vv" as "w", which
// the confusable data leaves apart), in place.
void fold_ascii_prototypes(std::string& text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const char previous = kept > 0 ? text[kept - 1] : '\0';
    const char pair = previous == 'r' && c == 'n'   ? 'm'
                      : previous == 'c' && c == 'l' ? 'd'
                      : previous == 'v' && c == 'v' ? 'w'
                                                    : '\0';
    if (pair != '\0') {
      text[kept - 1] = pair;
      continue;
    }
    text[kept++] = c;
  }
  text.resize(kept);
}

}  // namespace

bool lookalike_fold(const char* text, std::size_t size, UnicodeVersion version, std::string& out) {
  return with_unicode_tables(version, false, [&](auto tables) {
    using Tables = decltype(tables);
    SecurityScratch scratch;
    std::size_t count = 0;
    if (!decode_into(text, size, scratch.points, count)) return false;
    std::size_t nfd_size =
        nfd_into<Tables>(scratch.points.data.get(), count, scratch.nfd, scratch.order);
    nfd_size = plain_letters<Tables>(scratch.nfd.data.get(), nfd_size);
    std::string bare;
    append_utf8(bare, scratch.nfd.data.get(), nfd_size);
    std::string skeleton;
    if (!text_skeleton(bare.data(), bare.size(), version, skeleton)) return false;
    // A skeleton is in NFD already: its marks are removed as they stand.
    if (!decode_into(skeleton.data(), skeleton.size(), scratch.points, count)) return false;
    count = plain_letters<Tables>(scratch.points.data.get(), count);
    out.clear();
    append_utf8(out, scratch.points.data.get(), count);
    fold_ascii_prototypes(out);
    return true;
  });
}

namespace {

constexpr std::uint32_t no_target = std::numeric_limits<std::uint32_t>::max();

// Keys are hashed as a polynomial in their bytes, then mixed: the
// polynomial of a label less one character is then made from the label's
// prefix and suffix sums, without writing the shorter label out or hashing
// it byte by byte.
constexpr std::uint64_t hash_base = 0x100000001b3ull;

constexpr std::uint64_t hash_mix(std::uint64_t h) noexcept {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

std::uint64_t key_polynomial(std::string_view key) noexcept {
  std::uint64_t h = 0;
  for (const char c : key) h = h * hash_base + static_cast<unsigned char>(c) + 1;
  return h;
}

std::uint64_t key_hash(std::string_view key) noexcept { return hash_mix(key_polynomial(key)); }

// Keys and their target lists, gathered while the index is built and then
// frozen into one open-addressed table: a host's lookup is a hash and, for
// most keys, one slot read, where node-based maps chased a pointer per
// bucket (three quarters of the time per host at 10,000 targets).
class KeyIndex {
 public:
  // Keys are gathered flat and sorted once when frozen: a map of strings
  // allocated per key cost more than all the lookups of a million hosts at
  // 10,000 targets.
  void add(std::string_view key, std::uint32_t target) {
    adding_.push_back(Adding{key_hash(key), static_cast<std::uint32_t>(added_keys_.size()),
                             static_cast<std::uint32_t>(key.size()), target});
    added_keys_ += key;
  }

  void freeze() {
    auto key_of = [&](const Adding& a) {
      return std::string_view(added_keys_).substr(a.key_begin, a.key_size);
    };
    std::sort(adding_.begin(), adding_.end(), [&](const Adding& a, const Adding& b) {
      if (a.hash != b.hash) return a.hash < b.hash;
      const int order = key_of(a).compare(key_of(b));
      return order != 0 ? order < 0 : a.target < b.target;
    });
    std::size_t key_count = 0;
    for (std::size_t i = 0; i < adding_.size(); ++i) {
      key_count += i == 0 || adding_[i].hash != adding_[i - 1].hash ||
                   key_of(adding_[i]) != key_of(adding_[i - 1]);
    }
    std::size_t capacity = 16;
    while (capacity < key_count * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (std::size_t first = 0; first < adding_.size();) {
      const Adding& a = adding_[first];
      const auto list_begin = static_cast<std::uint32_t>(targets_.size());
      std::size_t end = first;
      for (; end < adding_.size() && adding_[end].hash == a.hash &&
             key_of(adding_[end]) == key_of(a);
           ++end) {
        if (targets_.size() == list_begin || targets_.back() != adding_[end].target) {
          targets_.push_back(adding_[end].target);
        }
      }
      std::size_t at = a.hash & mask_;
      while (slots_[at].list_size != 0) at = (at + 1) & mask_;
      slots_[at] = Slot{a.hash, static_cast<std::uint32_t>(keys_.size()), a.key_size, list_begin,
                        static_cast<std::uint32_t>(targets_.size() - list_begin)};
      keys_ += key_of(a);
      first = end;
    }
    filter_.assign(capacity * filter_bits_per_slot / 64, 0);
    filter_mask_ = filter_.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.list_size != 0) filter_[filter_word(slot.hash)] |= filter_bits(slot.hash);
    }
    adding_ = std::vector<Adding>();
    added_keys_ = std::string();
  }

  // Brings the filter's word for hash towards the cache, so that a host's
  // lookups wait for memory together rather than one after another.
  void prefetch(std::uint64_t hash) const noexcept {
    __builtin_prefetch(&filter_[filter_word(hash)]);
  }

  // The targets of key, ascending; empty when it is not a key. hash, when
  // given, is key_hash(key).
  std::pair<const std::uint32_t*, const std::uint32_t*> find(std::string_view key) const {
    return find(key, key_hash(key));
  }
  std::pair<const std::uint32_t*, const std::uint32_t*> find(std::string_view key,
                                                             std::uint64_t hash) const {
    return find_hashed(hash, key.size(), [&](std::string_view stored) { return stored == key; });
  }

  // The same for the key of hash and size that equal accepts.
  template <class Equal>
  std::pair<const std::uint32_t*, const std::uint32_t*> find_hashed(std::uint64_t hash,
                                                                    std::size_t size,
                                                                    Equal&& equal) const {
    const std::uint64_t bits = filter_bits(hash);
    if ((filter_[filter_word(hash)] & bits) != bits) return {nullptr, nullptr};
    for (std::size_t at = hash & mask_; slots_[at].list_size != 0; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.hash == hash && slot.key_size == size &&
          equal(std::string_view(keys_).substr(slot.key_begin, slot.key_size))) {
        const std::uint32_t* first = targets_.data() + slot.list_begin;
        return {first, first + slot.list_size};
      }
    }
    return {nullptr, nullptr};
  }

  std::uint32_t first(std::string_view key) const {
    const auto found = find(key);
    return found.first == found.second ? no_target : *found.first;
  }

  bool contains(std::string_view key) const { return first(key) != no_target; }

  bool empty() const noexcept { return targets_.empty(); }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t key_begin = 0, key_size = 0, list_begin = 0, list_size = 0;
  };
  struct Adding {
    std::uint64_t hash;
    std::uint32_t key_begin, key_size, target;
  };
  std::vector<Adding> adding_;
  std::string added_keys_;
  // Most lookups of a host find no key. A filter of eight bits a slot
  // answers most of them from a few hundred kilobytes at 10,000 targets
  // instead of a read of the slots, which do not stay in the cache. Each
  // key sets two bits of one word: a miss still costs one read, and a
  // lookup of no key reaches the slots about one time in seventy rather
  // than one in sixteen with a bit a key.
  static constexpr std::size_t filter_bits_per_slot = 8;
  std::size_t filter_word(std::uint64_t hash) const noexcept {
    return (hash >> 40) & filter_mask_;
  }
  static std::uint64_t filter_bits(std::uint64_t hash) noexcept {
    return 1ull << (hash >> 24 & 63) | 1ull << (hash >> 30 & 63);
  }
  std::vector<std::uint64_t> filter_ = std::vector<std::uint64_t>(1, ~0ull);
  std::size_t filter_mask_ = 0;
  std::vector<Slot> slots_ = std::vector<Slot>(1);
  std::size_t mask_ = 0;
  std::string keys_;
  std::vector<std::uint32_t> targets_;
};

// The size of the UTF-8 character that begins at text[at].
std::size_t char_size(std::string_view text, std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(size, text.size() - at);
}

// a and b (UTF-8) are one edit apart in characters: one omitted, inserted
// or replaced, or two neighbours swapped.
bool one_edit_apart(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size()) {
    const std::size_t n = char_size(a, i);
    if (char_size(b, i) != n || a.compare(i, n, b, i, n) != 0) break;
    i += n;
  }
  a.remove_prefix(i);
  b.remove_prefix(i);
  if (a.empty() && b.empty()) return false;
  const std::size_t na = a.empty() ? 0 : char_size(a, 0);
  const std::size_t nb = b.empty() ? 0 : char_size(b, 0);
  if (!a.empty() && a.substr(na) == b) return true;
  if (!b.empty() && b.substr(nb) == a) return true;
  if (a.empty() || b.empty()) return false;
  if (a.substr(na) == b.substr(nb)) return true;
  if (na == a.size() || nb == b.size()) return false;
  const std::size_t na2 = char_size(a, na), nb2 = char_size(b, nb);
  return a.substr(0, na) == b.substr(nb, nb2) && a.substr(na, na2) == b.substr(0, nb) &&
         a.substr(na + na2) == b.substr(nb + nb2);
}

void ascii_lower(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string_view strip_root_dot(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return name;
}

// The pieces of a host's site in its forms; false when it has none.
struct SitePieces {
  std::string_view site;           // the registrable domain, ASCII
  std::string_view label;          // its registrable label, ASCII
  std::string_view suffix;         // its public suffix, ASCII
  std::string_view unicode_label;  // the registrable label, Unicode
  std::string_view subdomain;      // the labels left of the registrable domain, ASCII
};

bool site_pieces(const SiteOutcome& outcome, const std::string& ascii, const std::string& unicode,
                 SitePieces& pieces) {
  if (!outcome.host.ok || !outcome.has_suffix || outcome.registrable_begin == std::string::npos) {
    return false;
  }
  const std::string_view a = strip_root_dot(ascii);
  const std::string_view u = strip_root_dot(unicode);
  pieces.site = a.substr(outcome.registrable_begin);
  pieces.label =
      a.substr(outcome.registrable_begin, outcome.suffix_begin - 1 - outcome.registrable_begin);
  pieces.suffix = a.substr(outcome.suffix_begin);
  pieces.unicode_label =
      u.substr(outcome.unicode_registrable_begin,
               outcome.unicode_suffix_begin - 1 - outcome.unicode_registrable_begin);
  pieces.subdomain = outcome.registrable_begin == 0 ? std::string_view()
                                                    : a.substr(0, outcome.registrable_begin - 1);
  return true;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

struct LookalikeIndex::Impl {
  LookalikeOptions options;
  const SuffixList* list = nullptr;
  std::vector<std::size_t> rejected;
  // Each target's registrable label and suffix (ASCII) and label's fold,
  // by index.
  std::vector<std::string> labels, suffixes, folded;
  std::vector<bool> fold_is_label;
  KeyIndex sites;           // registrable domain
  KeyIndex by_label;        // registrable label
  KeyIndex skeletons;       // skeleton of the Unicode label, in lower case
  KeyIndex folds;           // lookalike_fold of the Unicode label
  // For typos (distinct labels only): the label and the label less one
  // character, and the same of the fold where it is not the label. A host
  // looks up its label and its fold in the one table, and each target found
  // is tried both ways.
  KeyIndex deletions;
  std::size_t shortest_deletion = std::numeric_limits<std::size_t>::max();
  // The name with hyphens for dots ("paypal-com") and with no dots
  // ("paypalcom"), and the most hyphen-separated parts of any of them.
  KeyIndex joined_names;
  std::size_t joined_parts = 0;
  // The words of combo, as a trie read from the label's start and one read
  // from its end: a node's children by byte, and whether a word ends there.
  struct WordTrie {
    struct Node {
      std::vector<std::pair<char, std::uint32_t>> children;
      bool word = false;
    };
    std::vector<Node> nodes = std::vector<Node>(1);
    void add(std::string_view word, bool reversed) {
      std::uint32_t at = 0;
      for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = reversed ? word[word.size() - 1 - i] : word[i];
        std::uint32_t next = child(at, c);
        if (next == 0) {
          next = static_cast<std::uint32_t>(nodes.size());
          nodes[at].children.emplace_back(c, next);
          nodes.emplace_back();
        }
        at = next;
      }
      nodes[at].word = true;
    }
    std::uint32_t child(std::uint32_t at, char c) const {
      for (const auto& [byte, next] : nodes[at].children) {
        if (byte == c) return next;
      }
      return 0;
    }
  };
  WordTrie word_starts, word_ends;
  KeyIndex words;
  // The skeleton of each ASCII byte when all of them are ASCII (they are in
  // every built-in version), so that an ASCII label's skeleton is theirs
  // joined; empty otherwise.
  std::vector<std::string> ascii_prototypes;
  bool own_prototype[0x80] = {};  // the byte is its own prototype
  std::vector<std::size_t> target_map;  // index among accepted targets -> index given

  // Per-host buffers.
  mutable std::string ascii, unicode, skeleton, fold, joined;
  mutable std::vector<std::uint64_t> prefix, suffix, power;
  struct Deletion {
    std::uint64_t hash;
    std::size_t at, size;
  };
  mutable std::vector<Deletion> deleted;

  bool wants(LookalikeKind kind) const {
    return (options.kinds >> static_cast<unsigned>(kind) & 1u) != 0;
  }
  bool distinct(std::string_view label) const {
    return label.size() >= options.distinct_label_length;
  }

  // Whether label is ASCII and its own skeleton and fold: no byte has
  // another prototype, and no pair of letters reads as one.
  bool is_own_fold(std::string_view label) const {
    if (ascii_prototypes.empty()) return false;
    char previous = '\0';
    for (const char c : label) {
      if (static_cast<unsigned char>(c) >= 0x80 || !own_prototype[static_cast<unsigned char>(c)] ||
          (previous == 'r' && c == 'n') || (previous == 'c' && c == 'l') ||
          (previous == 'v' && c == 'v')) {
        return false;
      }
      previous = c;
    }
    return true;
  }

  void skeleton_and_fold(std::string_view label, std::string& skeleton_out,
                         std::string& fold_out) const {
    if (!ascii_prototypes.empty() && is_ascii(label)) {
      skeleton_out.clear();
      for (const char c : label) skeleton_out += ascii_prototypes[static_cast<unsigned char>(c)];
      fold_out = skeleton_out;
      fold_ascii_prototypes(fold_out);
      ascii_lower(skeleton_out);
      return;
    }
    if (!text_skeleton(label.data(), label.size(), options.host.version, skeleton_out)) {
      skeleton_out.clear();
    }
    // An ASCII label whose skeleton is ASCII holds no mark to remove.
    if (is_ascii(label) && is_ascii(skeleton_out)) {
      fold_out = skeleton_out;
      fold_ascii_prototypes(fold_out);
    } else if (!lookalike_fold(label.data(), label.size(), options.host.version, fold_out)) {
      fold_out.clear();
    }
    ascii_lower(skeleton_out);
  }

  void add_deletions(std::string_view text, std::uint32_t target) {
    KeyIndex& keys = deletions;
    keys.add(text, target);
    shortest_deletion = std::min(shortest_deletion, text.size());
    std::string less;
    std::size_t previous = 0;
    for (std::size_t i = 0; i < text.size(); i += char_size(text, i)) {
      const std::size_t n = char_size(text, i);
      // Deleting any one of a run of equal characters gives one key.
      if (i > 0 && text.compare(previous, i - previous, text, i, n) == 0) {
        previous = i;
        continue;
      }
      previous = i;
      less.assign(text.substr(0, i));
      less.append(text.substr(i + n));
      keys.add(less, target);
      shortest_deletion = std::min(shortest_deletion, less.size());
    }
  }

  // Hashes text and text less each character as keys of deletions, into
  // deleted, and fetches their filter words; false when no key is as long.
  bool hash_deletions(std::string_view text) const;
  // The first target (below best) of deletions whose label is one edit from
  // label or whose fold is one edit from fold, by the keys hash_deletions
  // made of text (the label or the fold).
  std::uint32_t first_typo(std::string_view text, std::string_view label, std::string_view fold,
                           std::uint32_t best) const;

  LookalikeMatch match(const char* text, std::size_t size) const;
};

LookalikeIndex::LookalikeIndex(const std::vector<std::string>& targets,
                               const std::vector<std::string>& words, const SuffixList& list,
                               const LookalikeOptions& options)
    : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.options = options;
  d.list = &list;
  d.ascii_prototypes.resize(0x80);
  for (unsigned c = 0; c < 0x80; ++c) {
    const char byte = static_cast<char>(c);
    if (!text_skeleton(&byte, 1, options.host.version, d.ascii_prototypes[c]) ||
        !is_ascii(d.ascii_prototypes[c])) {
      d.ascii_prototypes.clear();
      break;
    }
    d.own_prototype[c] = d.ascii_prototypes[c] == std::string_view(&byte, 1) &&
                         !(byte >= 'A' && byte <= 'Z');
  }
  std::string ascii, unicode, skeleton, fold;
  for (std::size_t given = 0; given < targets.size(); ++given) {
    const std::string& target = targets[given];
    const SiteOutcome outcome =
        host_site_into(target.data(), target.size(), options.host, list, options.sections,
                       UnknownSuffix::implicit, ascii, &unicode);
    SitePieces pieces;
    if (!site_pieces(outcome, ascii, unicode, pieces) || d.target_map.size() >= no_target) {
      d.rejected.push_back(given);
      continue;
    }
    const auto index = static_cast<std::uint32_t>(d.target_map.size());
    d.target_map.push_back(given);
    d.labels.emplace_back(pieces.label);
    d.suffixes.emplace_back(pieces.suffix);
    d.sites.add(pieces.site, index);
    d.by_label.add(pieces.label, index);
    d.skeleton_and_fold(pieces.unicode_label, skeleton, fold);
    d.skeletons.add(skeleton, index);
    d.folds.add(fold, index);
    d.folded.push_back(fold);
    d.fold_is_label.push_back(fold == pieces.label);
    if (d.distinct(pieces.label)) {
      d.add_deletions(pieces.label, index);
      if (fold != pieces.label) d.add_deletions(fold, index);
    }
    std::string joined(pieces.label);
    joined += '-';
    joined.append(pieces.suffix);
    std::replace(joined.begin(), joined.end(), '.', '-');
    d.joined_parts =
        std::max(d.joined_parts,
                 static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '-')) + 1);
    d.joined_names.add(joined, index);
    std::string dotless(pieces.label);
    for (const char c : pieces.suffix) {
      if (c != '.') dotless += c;
    }
    d.joined_names.add(dotless, index);
  }
  for (const std::string& word : words) {
    if (word.empty()) continue;
    d.words.add(word, 0);
    d.word_starts.add(word, false);
    d.word_ends.add(word, true);
  }
  for (KeyIndex* keys : {&d.sites, &d.by_label, &d.skeletons, &d.folds, &d.deletions,
                         &d.joined_names, &d.words}) {
    keys->freeze();
  }
}

LookalikeIndex::~LookalikeIndex() = default;

const std::vector<std::size_t>& LookalikeIndex::rejected_targets() const noexcept {
  return impl_->rejected;
}

LookalikeMatch LookalikeIndex::match(const char* text, std::size_t size) const {
  return impl_->match(text, size);
}

bool LookalikeIndex::Impl::hash_deletions(std::string_view text) const {
  deleted.clear();
  // Neither text nor text less a character is as long as the shortest key.
  if (text.size() < shortest_deletion) return false;
  // prefix[i] is the polynomial of text[0, i), suffix[i] that of
  // text[i, end), power[i] the base to the i: the key of text less a
  // character is hashed from them without being written out.
  const std::size_t n = text.size();
  prefix.resize(n + 1);
  suffix.resize(n + 1);
  power.resize(n + 1);
  prefix[0] = 0;
  suffix[n] = 0;
  power[0] = 1;
  for (std::size_t i = 0; i < n; ++i) {
    prefix[i + 1] = prefix[i] * hash_base + static_cast<unsigned char>(text[i]) + 1;
    power[i + 1] = power[i] * hash_base;
  }
  for (std::size_t i = n; i-- > 0;) {
    suffix[i] = suffix[i + 1] + (static_cast<unsigned char>(text[i]) + 1) * power[n - 1 - i];
  }
  deleted.push_back(Deletion{hash_mix(prefix[n]), 0, 0});
  deletions.prefetch(deleted.back().hash);
  std::size_t previous = 0;
  for (std::size_t i = 0; i < n; i += char_size(text, i)) {
    const std::size_t size = char_size(text, i);
    const bool repeats = i > 0 && text.compare(previous, i - previous, text, i, size) == 0;
    previous = i;
    if (repeats) continue;
    deleted.push_back(Deletion{hash_mix(prefix[i] * power[n - i - size] + suffix[i + size]), i, size});
    deletions.prefetch(deleted.back().hash);
  }
  return true;
}

std::uint32_t LookalikeIndex::Impl::first_typo(std::string_view text, std::string_view label,
                                               std::string_view fold, std::uint32_t best) const {
  // When both the host's and a target's fold are their labels, the label's
  // check is the fold's too.
  const bool own_fold = fold == label;
  for (const Deletion& d : deleted) {
    const auto list = deletions.find_hashed(d.hash, text.size() - d.size, [&](std::string_view stored) {
      return stored.substr(0, d.at) == text.substr(0, d.at) &&
             stored.substr(d.at) == text.substr(d.at + d.size);
    });
    for (const std::uint32_t* target = list.first; target != list.second; ++target) {
      if (*target >= best) break;
      if (one_edit_apart(label, labels[*target]) ||
          (!(own_fold && fold_is_label[*target]) && one_edit_apart(fold, folded[*target]))) {
        best = *target;
      }
    }
  }
  return best;
}

LookalikeMatch LookalikeIndex::Impl::match(const char* text, std::size_t size) const {
  LookalikeMatch result;
  if (target_map.empty()) return result;
  const SiteOutcome outcome = host_site_into(text, size, options.host, *list, options.sections,
                                             UnknownSuffix::implicit, ascii, &unicode);
  SitePieces host;
  if (!site_pieces(outcome, ascii, unicode, host)) return result;
  const std::string_view label = host.label;
  // A host's lookups mostly miss the cache: their hashes come first, each
  // with its filter word fetched, so that the reads overlap.
  const std::uint64_t site_hash = key_hash(host.site);
  sites.prefetch(site_hash);
  const std::uint64_t label_hash = key_hash(label);
  const bool own_fold = is_own_fold(label);
  if (own_fold) {
    skeletons.prefetch(label_hash);
    folds.prefetch(label_hash);
  }
  by_label.prefetch(label_hash);
  const bool typo_keys = wants(LookalikeKind::typo) && hash_deletions(label);
  if (sites.find(host.site, site_hash).first != nullptr) return result;

  auto found = [&](std::uint32_t target, LookalikeKind kind) {
    result.found = true;
    result.target = target_map[target];
    result.kind = kind;
    result.distance = kind == LookalikeKind::typo ? 1 : 0;
    return result;
  };
  // The first target of list whose label differs from the host's.
  auto first_other_label = [&](std::pair<const std::uint32_t*, const std::uint32_t*> list) {
    for (const std::uint32_t* target = list.first; target != list.second; ++target) {
      if (labels[*target] != label) return *target;
    }
    return no_target;
  };
  // The first target of list whose label is distinct.
  auto first_distinct = [&](std::pair<const std::uint32_t*, const std::uint32_t*> list) {
    return list.first != list.second && distinct(labels[*list.first]) ? *list.first : no_target;
  };

  // Most labels are their own skeleton and fold: then one hash serves the
  // lookups of all three.
  std::string_view skeleton_key = label, fold_key = label;
  const bool folding = wants(LookalikeKind::homograph) || wants(LookalikeKind::diacritic) ||
                       wants(LookalikeKind::typo);
  if (folding && !own_fold) {
    skeleton_and_fold(host.unicode_label, skeleton, fold);
    skeleton_key = skeleton;
    fold_key = fold;
  }
  if (wants(LookalikeKind::homograph)) {
    const std::uint32_t target = first_other_label(
        own_fold ? skeletons.find(label, label_hash) : skeletons.find(skeleton_key));
    if (target != no_target) return found(target, LookalikeKind::homograph);
  }
  if (wants(LookalikeKind::diacritic)) {
    const std::uint32_t target =
        first_other_label(own_fold ? folds.find(label, label_hash) : folds.find(fold_key));
    if (target != no_target) return found(target, LookalikeKind::diacritic);
  }

  if (wants(LookalikeKind::typo)) {
    std::uint32_t best = no_target;
    // One edit between the folds as well: a lookalike character and a typo
    // at once (paypa1l.com), or a character no skeleton maps.
    if (typo_keys) best = first_typo(label, label, fold_key, best);
    if (fold_key != label && hash_deletions(fold_key)) {
      best = first_typo(fold_key, label, fold_key, best);
    }
    // A dot added: the label joined to the subdomain's last labels.
    std::string_view rest = host.subdomain;
    joined.assign(label);
    while (!rest.empty()) {
      const std::size_t dot = rest.rfind('.');
      const std::string_view left = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
      joined.insert(0, left);
      if (joined.size() > label.size() + 64) break;
      best = std::min(best, first_distinct(by_label.find(joined)));
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
    }
    if (best != no_target) return found(best, LookalikeKind::typo);
  }

  // The host is no target's site, so a target with its label has another
  // suffix; unless the label is a common word, which many sites are named
  // (mail.com is no imitation of mail.ru).
  if (wants(LookalikeKind::suffix)) {
    const auto list = by_label.find(label, label_hash);
    if (list.first != list.second && !words.contains(label)) {
      return found(*list.first, LookalikeKind::suffix);
    }
  }

  if (wants(LookalikeKind::embedded)) {
    std::uint32_t best = no_target;
    // A label of the subdomain that is a target's label: enough when the
    // label is distinct, else the target's suffix must follow it.
    std::string_view rest = host.subdomain;
    while (!rest.empty()) {
      const std::size_t dot = rest.find('.');
      const auto list = by_label.find(rest.substr(0, dot));
      for (const std::uint32_t* target = list.first; target != list.second; ++target) {
        if (*target >= best) break;
        const std::string_view after =
            dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        const std::string& s = suffixes[*target];
        if (distinct(labels[*target]) ||
            (after.substr(0, s.size()) == s && (after.size() == s.size() || after[s.size()] == '.'))) {
          best = *target;
          break;
        }
      }
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    // Any label of the host, or a run of its hyphen-separated parts, that
    // is a target's name joined.
    rest = strip_root_dot(ascii);
    while (!rest.empty()) {
      const std::size_t dot = rest.find('.');
      const std::string_view host_label = rest.substr(0, dot);
      for (std::size_t start = 0;;) {
        std::size_t end = host_label.find('-', start);
        for (std::size_t parts = 1; parts <= joined_parts; ++parts) {
          const std::size_t stop = end == std::string_view::npos ? host_label.size() : end;
          best = std::min(best, joined_names.first(host_label.substr(start, stop - start)));
          if (end == std::string_view::npos) break;
          end = host_label.find('-', end + 1);
        }
        const std::size_t hyphen = host_label.find('-', start);
        if (hyphen == std::string_view::npos) break;
        start = hyphen + 1;
      }
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    if (best != no_target) return found(best, LookalikeKind::embedded);
  }

  if (wants(LookalikeKind::combo)) {
    std::uint32_t best = no_target;
    // rest is the label less a word; joined directly only when distinct. A
    // target label that is itself a common word ("mail") joined to another
    // makes ordinary names ("web-mail").
    auto target_of = [&](std::string_view name) {
      return words.contains(name) ? no_target : by_label.first(name);
    };
    auto joined_to = [&](std::string_view rest, bool hyphen_first) {
      if (distinct(rest)) best = std::min(best, target_of(rest));
      if (rest.size() > 1 && (hyphen_first ? rest.front() : rest.back()) == '-') {
        best = std::min(best, target_of(hyphen_first ? rest.substr(1)
                                                     : rest.substr(0, rest.size() - 1)));
      }
    };
    for (std::uint32_t at = 0, n = 0; n + 1 < label.size();) {
      at = word_starts.child(at, label[n++]);
      if (at == 0) break;
      if (word_starts.nodes[at].word) joined_to(label.substr(n), true);
    }
    for (std::uint32_t at = 0, n = 0; n + 1 < label.size();) {
      at = word_ends.child(at, label[label.size() - 1 - n++]);
      if (at == 0) break;
      if (word_ends.nodes[at].word) joined_to(label.substr(0, label.size() - n), false);
    }
    if (best != no_target) return found(best, LookalikeKind::combo);
  }
  return result;
}

}  // namespace ravelin
