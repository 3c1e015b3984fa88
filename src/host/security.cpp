#include "host/security.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/errors.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "punycode/encode.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

const char* display_rule_name(DisplayRule rule) noexcept {
  switch (rule) {
    case DisplayRule::none:
      return "";
    case DisplayRule::identifier_status:
      return "identifier_status";
    case DisplayRule::restriction_level:
      return "restriction_level";
    case DisplayRule::mixed_numbers:
      return "mixed_numbers";
    case DisplayRule::nonspacing_marks:
      return "nonspacing_marks";
    case DisplayRule::whole_script_confusable:
      return "whole_script_confusable";
  }
  return "";
}

namespace {

// The code points of a text or label, their NFD and their skeleton, kept per
// thread: only a label that needs its code points (an NFD, a skeleton or an
// xn-- form) or a skeleton of non-ASCII text reaches them.
struct SecurityScratch {
  ScratchBlock<std::uint32_t> points;
  ScratchBlock<std::uint32_t> nfd;
  ScratchBlock<std::uint32_t> skeleton;
  ScratchBlock<std::uint32_t> order;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_security;

  std::size_t bytes_held() const noexcept {
    return points.bytes_held() + nfd.bytes_held() + skeleton.bytes_held() + order.bytes_held();
  }
};

// A lease taken only when a host first needs the scratch: most hosts never do.
class LazyScratch {
 public:
  SecurityScratch& get() {
    if (!lease_) lease_.emplace();
    return **lease_;
  }

 private:
  std::optional<ScratchLease<SecurityScratch>> lease_;
};

// Appending to a scratch block that grows as needed, keeping what it holds.
class PointSink {
 public:
  PointSink(ScratchBlock<std::uint32_t>& block, std::size_t expected)
      : block_(block),
        points_(block.capacity >= expected ? block.data.get() : block.grow(expected, nullptr, 0)) {}

  void reserve_more(std::size_t more) {
    if (block_.capacity - size_ < more) points_ = block_.grow(2 * block_.capacity + more, points_, size_);
  }
  void push(std::uint32_t cp) {
    reserve_more(1);
    points_[size_++] = cp;
  }
  std::uint32_t* data() const noexcept { return points_; }
  std::size_t size() const noexcept { return size_; }

 private:
  ScratchBlock<std::uint32_t>& block_;
  std::uint32_t* points_;
  std::size_t size_ = 0;
};

// Decodes text[0, size) into block; false at a malformed sequence.
bool decode_into(const char* text, std::size_t size, ScratchBlock<std::uint32_t>& block,
                 std::size_t& count) {
  std::uint32_t* points = block.capacity >= size ? block.data.get() : block.grow(size, nullptr, 0);
  count = 0;
  for (std::size_t pos = 0; pos < size;) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      points[count++] = byte;
      ++pos;
      continue;
    }
    std::uint32_t cp = 0;
    ErrorCode error{};
    if (!decode_utf8_sequence(text, size, pos, cp, error)) return false;
    points[count++] = cp;
  }
  return true;
}

template <class Tables>
void append_decomposition(std::uint32_t cp, PointSink& out) {
  out.reserve_more(3);
  std::uint32_t jamo[3];
  const unsigned jamo_count = hangul_decompose(cp, jamo);
  if (jamo_count != 0) {
    for (unsigned k = 0; k < jamo_count; ++k) out.push(jamo[k]);
    return;
  }
  std::uint32_t length = 0;
  const std::uint32_t* decomposition = Tables::canonical_decomposition(cp, length);
  if (decomposition == nullptr) {
    out.push(cp);
    return;
  }
  out.reserve_more(length);
  for (std::uint32_t k = 0; k < length; ++k) out.push(decomposition[k]);
}

template <class Tables>
std::uint8_t combining_class_of(std::uint32_t cp) noexcept {
  // Nothing below U+0300 has a combining class.
  return cp < 0x0300 ? 0 : Tables::combining_class(cp);
}

// The skeleton of points[0, count) (which must not lie in scratch.nfd or
// scratch.skeleton) in scratch.skeleton; returns its length. Removal and
// replacement work on single code points, so the second NFD needs only the
// prototypes decomposed and the marks ordered again, and nothing at all when
// no code point was removed or replaced.
template <class Tables>
std::size_t skeleton_points(const std::uint32_t* points, std::size_t count,
                            SecurityScratch& scratch) {
  const std::size_t nfd_size = nfd_into<Tables>(points, count, scratch.nfd, scratch.order);
  const std::uint32_t* nfd = scratch.nfd.data.get();
  PointSink out(scratch.skeleton, nfd_size + 8);
  bool changed = false;
  for (std::size_t i = 0; i < nfd_size; ++i) {
    const std::uint32_t cp = nfd[i];
    if (cp >= 0x80 && (Tables::security(cp).flags & SecurityFlag::default_ignorable) != 0) {
      changed = true;
      continue;
    }
    std::uint32_t length = 0;
    const std::uint32_t* prototype = Tables::confusable_prototype(cp, length);
    if (prototype == nullptr) {
      out.push(cp);
      continue;
    }
    changed = true;
    for (std::uint32_t k = 0; k < length; ++k) append_decomposition<Tables>(prototype[k], out);
  }
  if (changed) {
    nfc_detail::canonical_order(out.data(), out.size(), combining_class_of<Tables>, scratch.order);
  }
  return out.size();
}

// Writes the full canonical decomposition of cp to pieces and returns how
// many code points it has (1, cp itself, when it has none).
template <class Tables>
std::uint32_t decompose_point(std::uint32_t cp, const std::uint32_t*& pieces,
                              std::uint32_t (&jamo)[3]) noexcept {
  const unsigned jamo_count = hangul_decompose(cp, jamo);
  if (jamo_count != 0) {
    pieces = jamo;
    return jamo_count;
  }
  std::uint32_t length = 0;
  pieces = Tables::canonical_decomposition(cp, length);
  return pieces == nullptr ? 0 : length;
}

// What the skeleton makes of each ASCII code point, read once per version:
// itself (most), the UTF-8 of its decomposed prototype when that holds no
// mark, or nothing here (general) for the code point path to answer.
template <class Tables>
class AsciiSkeletons {
 public:
  enum Kind : std::uint8_t { itself, replaced, general };
  struct Entry {
    Kind kind = itself;
    std::uint8_t size = 0;
    char bytes[14] = {};
  };

  AsciiSkeletons() {
    for (std::uint32_t c = 0; c < 0x80; ++c) {
      std::uint32_t length = 0;
      const std::uint32_t* prototype = Tables::confusable_prototype(c, length);
      if (prototype == nullptr) continue;
      std::string bytes;
      bool starters = true;
      for (std::uint32_t k = 0; k < length; ++k) {
        std::uint32_t jamo[3];
        const std::uint32_t* pieces = nullptr;
        std::uint32_t count = hangul_decompose(prototype[k], jamo);
        if (count != 0) {
          pieces = jamo;
        } else {
          pieces = Tables::canonical_decomposition(prototype[k], count);
          if (pieces == nullptr) {
            pieces = prototype + k;
            count = 1;
          }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
          starters = starters && Tables::combining_class(pieces[i]) == 0;
          append_utf8(bytes, pieces[i]);
        }
      }
      Entry& entry = entries_[c];
      if (!starters || bytes.size() > sizeof entry.bytes) {
        entry.kind = general;
        continue;
      }
      entry.kind = replaced;
      entry.size = static_cast<std::uint8_t>(bytes.size());
      std::memcpy(entry.bytes, bytes.data(), bytes.size());
    }
  }
  const Entry& operator[](unsigned char c) const noexcept { return entries_[c]; }

  static const AsciiSkeletons& get() {
    static const AsciiSkeletons skeletons;
    return skeletons;
  }

 private:
  Entry entries_[0x80];
};

enum class OnePass { done, reorder, malformed };

// The skeleton of text[0, size) in one pass, written as UTF-8 to out from
// the first code point that it changes on (out is left alone, and same set,
// when it changes none). Removal and replacement work on single code points,
// so where the decomposed text is already in canonical order, and what is
// written stays so, both NFDs are just the decompositions: that is every
// host but those that stack marks in unusual ways, and those answer reorder
// for the full computation.
template <class Tables>
OnePass skeleton_one_pass(const char* text, std::size_t size, std::string& out, bool& same) {
  bool diverged = false;
  const auto diverge = [&](std::size_t at) {
    if (!diverged) out.assign(text, at);
    diverged = true;
  };
  // The combining class of the last code point of the decomposed text, and
  // of the last one written; a mark of a lower class after one of a higher
  // would need ordering.
  std::uint8_t decomposed_class = 0;
  std::uint8_t written_class = 0;
  bool written_in_order = true;
  const auto write = [&](std::uint32_t cp, std::uint8_t cls) {
    written_in_order = written_in_order && (cls == 0 || cls >= written_class);
    written_class = cls;
    append_utf8(out, cp);
  };
  const auto write_prototype = [&](const std::uint32_t* prototype, std::uint32_t length) {
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint32_t p = prototype[k];
      std::uint32_t jamo[3];
      const std::uint32_t* pieces = nullptr;
      if (p < 0x80) {
        written_class = 0;
        out.push_back(static_cast<char>(p));
        continue;
      }
      const std::uint32_t count = decompose_point<Tables>(p, pieces, jamo);
      if (count == 0) {
        write(p, combining_class_of<Tables>(p));
        continue;
      }
      for (std::uint32_t i = 0; i < count; ++i) {
        write(pieces[i], combining_class_of<Tables>(pieces[i]));
      }
    }
  };
  // One code point of the decomposed text, removed, replaced or kept; false
  // when the decomposed text is out of order.
  const auto take = [&](std::uint32_t cp, std::uint8_t flags, std::size_t start,
                        std::size_t stop) {
    const std::uint8_t cls = combining_class_of<Tables>(cp);
    if (cls != 0 && cls < decomposed_class) return false;
    decomposed_class = cls;
    if ((flags & SecurityFlag::default_ignorable) != 0) {
      diverge(start);
      return true;
    }
    std::uint32_t length = 0;
    const std::uint32_t* prototype = Tables::confusable_prototype(cp, length);
    if (prototype != nullptr) {
      diverge(start);
      write_prototype(prototype, length);
    } else if (stop != start) {
      written_in_order = written_in_order && (cls == 0 || cls >= written_class);
      written_class = cls;
      if (diverged) out.append(text + start, stop - start);
    } else {
      write(cp, cls);
    }
    return true;
  };

  const AsciiSkeletons<Tables>& ascii = AsciiSkeletons<Tables>::get();
  for (std::size_t pos = 0; pos < size;) {
    const std::size_t start = pos;
    std::uint32_t cp = static_cast<unsigned char>(text[pos]);
    if (cp < 0x80) {
      // text[copied, pos) is its own skeleton and not yet written.
      std::size_t copied = pos;
      for (; pos < size; ++pos) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) break;
        const auto& entry = ascii[c];
        if (entry.kind == AsciiSkeletons<Tables>::itself) continue;
        if (entry.kind == AsciiSkeletons<Tables>::general) break;
        if (diverged) {
          out.append(text + copied, pos - copied);
        } else {
          diverge(pos);
        }
        out.append(entry.bytes, entry.size);
        copied = pos + 1;
      }
      if (diverged) out.append(text + copied, pos - copied);
      decomposed_class = 0;
      written_class = 0;
      if (pos < size && static_cast<unsigned char>(text[pos]) < 0x80) {
        const std::size_t at = pos++;
        take(static_cast<unsigned char>(text[at]), 0, at, pos);
      }
      continue;
    }
    ErrorCode error{};
    if (!decode_utf8_sequence(text, size, pos, cp, error)) return OnePass::malformed;
    const SecurityRecord record = Tables::security(cp);
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = nullptr;
    const std::uint32_t count = (record.flags & SecurityFlag::decomposes) == 0
                                    ? 0
                                    : decompose_point<Tables>(cp, pieces, jamo);
    if (count == 0) {
      if (!take(cp, record.flags, start, pos)) return OnePass::reorder;
      continue;
    }
    diverge(start);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t piece = pieces[i];
      const std::uint8_t flags = piece < 0x80 ? 0 : Tables::security(piece).flags;
      // A start equal to its stop: the piece is written, not copied.
      if (!take(piece, flags, pos, pos)) return OnePass::reorder;
    }
  }
  if (!written_in_order) return OnePass::reorder;
  same = !diverged;
  return OnePass::done;
}

// The skeleton of text[0, size) in out, except when it is the text itself:
// then same is set and out is left as it was. False for malformed UTF-8.
template <class Tables>
bool skeleton_utf8(const char* text, std::size_t size, std::string& out, bool& same,
                   LazyScratch& lazy) {
  same = false;
  const OnePass pass = skeleton_one_pass<Tables>(text, size, out, same);
  if (pass != OnePass::reorder) return pass == OnePass::done;

  SecurityScratch& scratch = lazy.get();
  std::size_t count = 0;
  if (!decode_into(text, size, scratch.points, count)) return false;
  const std::size_t skeleton_size = skeleton_points<Tables>(scratch.points.data.get(), count, scratch);
  out.clear();
  append_utf8(out, scratch.skeleton.data.get(), skeleton_size);
  same = out.size() == size && std::memcmp(out.data(), text, size) == 0;
  return true;
}

// ---------------------------------------------------------------- display

// Every script the display rules name is a bit of the first word.
static_assert(static_cast<unsigned>(Script::Korean) < 64, "the named scripts leave the first word");

constexpr std::uint64_t bit(Script script) noexcept {
  return std::uint64_t{1} << static_cast<unsigned>(script);
}

constexpr std::uint64_t every_script_word = ~std::uint64_t{0};
constexpr ScriptSet every_script{{every_script_word, every_script_word, every_script_word,
                                  every_script_word}};

bool is_every_script(const ScriptSet& set) noexcept {
  return (set.words[0] & set.words[1] & set.words[2] & set.words[3]) == every_script_word;
}

// What one pass over a label's code points gathers for the rules.
struct LabelScan {
  bool all_allowed = true;
  bool ascii_letter = false;
  bool decomposes = false;
  bool mixed_numbers = false;
  bool marks_broken = false;  // as the label stands, which is its NFD unless decomposes
  bool malformed = false;
  // The resolved script set, and the one of the code points whose set does
  // not hold Latin; ASCII letters are added to the first at the end.
  ScriptSet resolved = every_script;
  ScriptSet latinless = every_script;
};

// Intersects the label's sets with a code point's augmented Script_Extensions.
template <class Tables>
void add_scripts(std::uint16_t index, LabelScan& scan) noexcept {
  const ScriptSet& set = Tables::script_set(index);
  std::uint64_t first = set.words[0];
  if ((first & (bit(Script::Common) | bit(Script::Inherited))) != 0) return;
  if ((first & bit(Script::Han)) != 0) {
    first |= bit(Script::Han_with_Bopomofo) | bit(Script::Japanese) | bit(Script::Korean);
  }
  if ((first & (bit(Script::Hiragana) | bit(Script::Katakana))) != 0) first |= bit(Script::Japanese);
  if ((first & bit(Script::Hangul)) != 0) first |= bit(Script::Korean);
  if ((first & bit(Script::Bopomofo)) != 0) first |= bit(Script::Han_with_Bopomofo);
  scan.resolved.words[0] &= first;
  for (int w = 1; w < 4; ++w) scan.resolved.words[w] &= set.words[w];
  if ((first & bit(Script::Latin)) == 0) {
    scan.latinless.words[0] &= first;
    for (int w = 1; w < 4; ++w) scan.latinless.words[w] &= set.words[w];
  }
}

// Runs of nonspacing marks, read one code point at a time.
struct MarkRun {
  std::uint32_t previous = 0;
  std::size_t length = 0;

  // False when cp breaks the rule.
  bool add(std::uint32_t cp, bool nonspacing) noexcept {
    if (!nonspacing) {
      length = 0;
      return true;
    }
    const bool repeated = length != 0 && previous == cp;
    previous = cp;
    return !repeated && ++length <= 4;
  }
};

constexpr std::uint32_t no_zero = 0xFFFFFFFF;

// One table read per non-ASCII code point; a label of one script reads its
// script set once.
template <class Tables>
LabelScan scan_label(const char* label, std::size_t size) noexcept {
  LabelScan scan;
  std::uint32_t zero = no_zero;
  std::uint8_t flags_all = 0xFF;
  std::uint8_t flags_any = 0;
  std::uint32_t last_set = 0xFFFFFFFF;
  MarkRun marks;
  for (std::size_t pos = 0; pos < size;) {
    const auto c = static_cast<unsigned char>(label[pos]);
    if (c < 0x80) {
      ++pos;
      marks.length = 0;
      if (static_cast<unsigned>((c | 0x20) - 'a') < 26) {
        scan.ascii_letter = true;
      } else if (static_cast<unsigned>(c - '0') < 10) {
        if (zero == no_zero) zero = '0';
        scan.mixed_numbers |= zero != '0';
      }
      continue;
    }
    std::uint32_t cp = 0;
    ErrorCode error{};
    if (!decode_utf8_sequence(label, size, pos, cp, error)) {
      scan.malformed = true;
      return scan;
    }
    const SecurityRecord record = Tables::security(cp);
    flags_all &= record.flags;
    flags_any |= record.flags;
    if (record.script_set != last_set) {
      last_set = record.script_set;
      add_scripts<Tables>(record.script_set, scan);
    }
    if (record.digit != 0) {
      const std::uint32_t digit_zero = cp - (record.digit - 1u);
      if (zero == no_zero) zero = digit_zero;
      scan.mixed_numbers |= zero != digit_zero;
    }
    if (!marks.add(cp, (record.flags & SecurityFlag::nonspacing_mark) != 0)) {
      scan.marks_broken = true;
    }
  }
  scan.all_allowed = (flags_all & SecurityFlag::allowed) != 0;
  scan.decomposes = (flags_any & SecurityFlag::decomposes) != 0;
  return scan;
}

// Highly Restrictive: a single script, or covered by Latin with Han,
// Hiragana and Katakana, with Han and Bopomofo, or with Han and Hangul.
// Moderately: that, or covered by Latin and one other Recommended script
// but Cyrillic and Greek. Latin with X covers the label exactly when every
// code point whose set lacks Latin has X, that is when X is in the
// intersection of those sets (latinless); the augmented sets make Japanese,
// Han_with_Bopomofo and Korean stand for the three groups.
bool within_moderately_restrictive(const LabelScan& scan) noexcept {
  if (!scan.resolved.empty()) return true;
  constexpr std::uint64_t highly = bit(Script::Han_with_Bopomofo) | bit(Script::Japanese) |
                                   bit(Script::Korean);
  constexpr std::uint64_t recommended = (std::uint64_t{1} << recommended_script_count) - 1;
  constexpr std::uint64_t moderately =
      recommended & ~(bit(Script::Common) | bit(Script::Inherited) | bit(Script::Latin) |
                      bit(Script::Cyrillic) | bit(Script::Greek));
  return (scan.latinless.words[0] & (highly | moderately)) != 0;
}

// The marks rule on the NFD written out, for labels whose marks need
// reordering.
template <class Tables>
bool nfd_marks_broken_ordered(const char* label, std::size_t size, SecurityScratch& scratch) {
  std::size_t count = 0;
  if (!decode_into(label, size, scratch.points, count)) return false;
  const std::size_t nfd_size =
      nfd_into<Tables>(scratch.points.data.get(), count, scratch.nfd, scratch.order);
  const std::uint32_t* nfd = scratch.nfd.data.get();
  MarkRun marks;
  for (std::size_t i = 0; i < nfd_size; ++i) {
    const std::uint32_t cp = nfd[i];
    const bool nonspacing =
        cp >= 0x80 && (Tables::security(cp).flags & SecurityFlag::nonspacing_mark) != 0;
    if (!marks.add(cp, nonspacing)) return true;
  }
  return false;
}

// The marks rule on the NFD of a label that has code points to decompose.
// The decomposed code points are read as they come: only where marks would
// need reordering is the NFD written out.
template <class Tables>
bool nfd_marks_broken(const char* label, std::size_t size, LazyScratch& lazy) {
  bool broken = false;
  MarkRun marks;
  std::uint8_t last_class = 0;
  for (std::size_t pos = 0; pos < size;) {
    std::uint32_t cp = static_cast<unsigned char>(label[pos]);
    if (cp < 0x80) {
      ++pos;
      marks.length = 0;
      last_class = 0;
      continue;
    }
    ErrorCode error{};
    if (!decode_utf8_sequence(label, size, pos, cp, error)) return false;
    // Jamo are neither marks nor reordered.
    if (cp - hangul::s_base < hangul::s_count) {
      marks.length = 0;
      last_class = 0;
      continue;
    }
    const SecurityRecord record = Tables::security(cp);
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = &cp;
    std::uint32_t count = 1;
    if ((record.flags & SecurityFlag::decomposes) != 0) {
      count = decompose_point<Tables>(cp, pieces, jamo);
      if (count == 0) {
        pieces = &cp;
        count = 1;
      }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t piece = pieces[i];
      const std::uint8_t cls = combining_class_of<Tables>(piece);
      if (cls != 0 && cls < last_class) {
        return nfd_marks_broken_ordered<Tables>(label, size, lazy.get());
      }
      last_class = cls;
      const std::uint8_t flags =
          piece == cp ? record.flags : piece < 0x80 ? 0 : Tables::security(piece).flags;
      broken = !marks.add(piece, (flags & SecurityFlag::nonspacing_mark) != 0) || broken;
    }
  }
  return broken;
}

bool is_ascii_word_point(std::uint32_t cp) noexcept {
  return (cp | 0x20) - 'a' < 26 || cp - '0' < 10 || cp == '-';
}

// Whether cp, once decomposed, is all ASCII letters, digits and '-'.
template <class Tables>
bool decomposes_to_ascii_word(std::uint32_t cp) noexcept {
  if (cp < 0x80) return is_ascii_word_point(cp);
  std::uint32_t jamo[3];
  const std::uint32_t* pieces = nullptr;
  const std::uint32_t count = decompose_point<Tables>(cp, pieces, jamo);
  if (count == 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!(pieces[i] < 0x80 && is_ascii_word_point(pieces[i]))) return false;
  }
  return true;
}

// One code point of the label's NFD: ignorable, or mapped to a prototype that
// decomposes to ASCII letters, digits and '-'.
template <class Tables>
bool maps_to_ascii_word(std::uint32_t cp, std::uint8_t flags) noexcept {
  if ((flags & SecurityFlag::default_ignorable) != 0) return true;
  std::uint32_t length = 0;
  const std::uint32_t* prototype = Tables::confusable_prototype(cp, length);
  if (prototype == nullptr) return decomposes_to_ascii_word<Tables>(cp);
  for (std::uint32_t k = 0; k < length; ++k) {
    if (!decomposes_to_ascii_word<Tables>(prototype[k])) return false;
  }
  return true;
}

// Whether the label's skeleton holds only ASCII letters, digits and '-'.
// Which code points a skeleton holds does not depend on their order, so
// neither NFD needs its ordering, nor the skeleton to be written: the first
// code point that maps outside ASCII answers.
template <class Tables>
bool skeleton_is_ascii_word(const char* label, std::size_t size) noexcept {
  for (std::size_t pos = 0; pos < size;) {
    std::uint32_t cp = static_cast<unsigned char>(label[pos]);
    if (cp < 0x80) {
      ++pos;
      if (!maps_to_ascii_word<Tables>(cp, 0)) return false;
      continue;
    }
    ErrorCode error{};
    if (!decode_utf8_sequence(label, size, pos, cp, error)) return false;
    const SecurityRecord record = Tables::security(cp);
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = nullptr;
    const std::uint32_t count = (record.flags & SecurityFlag::decomposes) == 0
                                    ? 0
                                    : decompose_point<Tables>(cp, pieces, jamo);
    if (count == 0) {
      if (!maps_to_ascii_word<Tables>(cp, record.flags)) return false;
      continue;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t flags = pieces[i] < 0x80 ? 0 : Tables::security(pieces[i]).flags;
      if (!maps_to_ascii_word<Tables>(pieces[i], flags)) return false;
    }
  }
  return true;
}

// Whether the last label that is not empty holds only ASCII.
bool last_label_is_ascii(const char* host, std::size_t size) noexcept {
  std::size_t end = size;
  while (end != 0 && host[end - 1] == '.') --end;
  for (std::size_t i = end; i != 0 && host[i - 1] != '.'; --i) {
    if (static_cast<unsigned char>(host[i - 1]) >= 0x80) return false;
  }
  return true;
}

// The rule a non-ASCII label breaks first, or none. last_ascii caches
// last_label_is_ascii for the host: -1 until a label asks.
template <class Tables>
DisplayRule judge_label(const char* label, std::size_t size, const char* host,
                        std::size_t host_size, int& last_ascii, LazyScratch& lazy) {
  LabelScan scan = scan_label<Tables>(label, size);
  // Not what host_to_unicode_into writes: shown as it stands.
  if (scan.malformed) return DisplayRule::none;
  if (!scan.all_allowed) return DisplayRule::identifier_status;
  if (scan.ascii_letter) {
    scan.resolved.words[0] &= bit(Script::Latin);
    for (int w = 1; w < 4; ++w) scan.resolved.words[w] = 0;
  }
  if (!within_moderately_restrictive(scan)) return DisplayRule::restriction_level;
  if (scan.mixed_numbers) return DisplayRule::mixed_numbers;
  if (scan.decomposes ? nfd_marks_broken<Tables>(label, size, lazy) : scan.marks_broken) {
    return DisplayRule::nonspacing_marks;
  }
  const bool one_other_script = !scan.resolved.empty() && !is_every_script(scan.resolved) &&
                                !scan.resolved.has(static_cast<unsigned>(Script::Latin));
  if (one_other_script) {
    if (last_ascii < 0) last_ascii = last_label_is_ascii(host, host_size) ? 1 : 0;
    if (last_ascii == 1 && skeleton_is_ascii_word<Tables>(label, size)) {
      return DisplayRule::whole_script_confusable;
    }
  }
  return DisplayRule::none;
}

// Appends the xn-- form of a kept label: what the ASCII form of the host
// holds for it.
void append_ace_label(const char* label, std::size_t size, std::string& out,
                      SecurityScratch& scratch) {
  std::size_t count = 0;
  ErrorCode error{};
  // Both fail only for text host_to_unicode_into never writes (malformed
  // UTF-8, a label of 2^32 code points): it is then shown as it stands.
  if (!decode_into(label, size, scratch.points, count) ||
      !try_punycode_encode_points(scratch.points.data.get(), count, out, error)) {
    out.append(label, size);
  }
}

template <class Tables>
DisplayRule safe_display_with(const char* host, std::size_t size, std::string& display,
                              bool& display_is_text) {
  display_is_text = true;
  std::size_t first = 0;
  while (first < size && static_cast<unsigned char>(host[first]) < 0x80) ++first;
  if (first == size) return DisplayRule::none;
  // The labels before the first non-ASCII byte are ASCII: they pass.
  std::size_t start = first;
  while (start != 0 && host[start - 1] != '.') --start;

  LazyScratch lazy;
  int last_ascii = -1;
  std::size_t copied = 0;
  DisplayRule first_rule = DisplayRule::none;
  for (;;) {
    std::size_t stop = start;
    unsigned char seen = 0;
    while (stop < size && host[stop] != '.') seen |= static_cast<unsigned char>(host[stop++]);
    if (seen >= 0x80) {
      const DisplayRule rule =
          judge_label<Tables>(host + start, stop - start, host, size, last_ascii, lazy);
      if (rule != DisplayRule::none) {
        if (first_rule == DisplayRule::none) first_rule = rule;
        if (display_is_text) {
          display_is_text = false;
          display.clear();
        }
        display.append(host + copied, start - copied);
        append_ace_label(host + start, stop - start, display, lazy.get());
        copied = stop;
      }
    }
    if (stop == size) break;
    start = stop + 1;
  }
  if (!display_is_text) display.append(host + copied, size - copied);
  return first_rule;
}

// The Unicode form host_to_unicode_into gave: the text, or its buffer.
struct UnicodeForm {
  const char* data;
  std::size_t size;
};

UnicodeForm unicode_form(const HostOutcome& outcome, const char* text, std::size_t size,
                         const std::string& unicode) noexcept {
  if (outcome.unicode_is_text) return UnicodeForm{text, size};
  return UnicodeForm{unicode.data(), unicode.size()};
}

}  // namespace

bool text_skeleton(const char* text, std::size_t size, UnicodeVersion version, std::string& out) {
  return with_unicode_tables(version, false, [&](auto tables) {
    LazyScratch lazy;
    bool same = false;
    if (!skeleton_utf8<decltype(tables)>(text, size, out, same, lazy)) return false;
    if (same) out.assign(text, size);
    return true;
  });
}

HostOutcome host_skeleton_into(const char* text, std::size_t size,
                               const NormalizeOptions& options, std::string& unicode,
                               std::string& skeleton) {
  HostOutcome outcome = host_to_unicode_into(text, size, options, unicode);
  if (!outcome.ok) return outcome;
  const UnicodeForm form = unicode_form(outcome, text, size, unicode);
  bool same = false;
  with_unicode_tables(options.version, false, [&](auto tables) {
    LazyScratch lazy;
    return skeleton_utf8<decltype(tables)>(form.data, form.size, skeleton, same, lazy);
  });
  if (same && !outcome.unicode_is_text) skeleton.swap(unicode);
  outcome.unicode_is_text = outcome.unicode_is_text && same;
  return outcome;
}

DisplayRule safe_display(const char* unicode, std::size_t size, UnicodeVersion version,
                         std::string& display, bool& display_is_text) {
  display_is_text = true;
  return with_unicode_tables(version, DisplayRule::none, [&](auto tables) {
    return safe_display_with<decltype(tables)>(unicode, size, display, display_is_text);
  });
}

HostOutcome host_to_display_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode,
                                 std::string& display, DisplayRule& rule) {
  rule = DisplayRule::none;
  HostOutcome outcome = host_to_unicode_into(text, size, options, unicode);
  if (!outcome.ok) return outcome;
  // An ASCII text that is its own Unicode form has only ASCII labels.
  if (outcome.unicode_is_text && outcome.text_is_ascii) return outcome;
  const UnicodeForm form = unicode_form(outcome, text, size, unicode);
  bool display_is_text = true;
  rule = safe_display(form.data, form.size, options.version, display, display_is_text);
  if (!display_is_text) {
    outcome.unicode_is_text = false;
  } else if (!outcome.unicode_is_text) {
    display.swap(unicode);
  }
  return outcome;
}

}  // namespace ravelin
