#include "host/security.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/cancel.hpp"
#include "core/errors.hpp"
#include "core/scratch.hpp"
#include "core/limits.hpp"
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
  // The ASCII form of a host whose safe display is asked for, when it is
  // written beside the Unicode form.
  std::string ascii;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_security;

  std::size_t bytes_held() const noexcept {
    return points.bytes_held() + nfd.bytes_held() + skeleton.bytes_held() + order.bytes_held() +
           ascii.capacity();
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
    if (block_.capacity - size_ < more)
      points_ = block_.grow(2 * block_.capacity + more, points_, size_);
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

// The code point whose lead byte (0x80 or above) is text[pos]; false for
// malformed UTF-8.
inline bool next_code_point(const char* text, std::size_t size, std::size_t& pos,
                            std::uint32_t& cp) noexcept {
  ErrorCode error{};
  return decode_utf8_sequence(text, size, pos, cp, error);
}

// next_code_point for a long run of letters: three bytes, the most common
// length there (the scripts of Asia), are read without the general
// decoder's branches.
inline bool next_letter_point(const char* text, std::size_t size, std::size_t& pos,
                              std::uint32_t& cp) noexcept {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if ((lead & 0xF0) == 0xE0 && size - pos >= 3) {
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    const auto third = static_cast<unsigned char>(text[pos + 2]);
    const std::uint32_t value =
        (std::uint32_t{lead & 0x0Fu} << 12) | (std::uint32_t{second & 0x3Fu} << 6) | (third & 0x3Fu);
    if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && value >= 0x800 &&
        value - 0xD800 >= 0x800) {
      cp = value;
      pos += 3;
      return true;
    }
  }
  return next_code_point(text, size, pos, cp);
}

// Decodes text[0, size) into block; false at a malformed sequence.
bool decode_into(const char* text, std::size_t size, ScratchBlock<std::uint32_t>& block,
                 std::size_t& count) {
  std::uint32_t* points = block.capacity >= size ? block.data.get() : block.grow(size, nullptr, 0);
  count = 0;
  // The end of the text and the next poll are one test.
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      points[count++] = byte;
      ++pos;
      continue;
    }
    std::uint32_t cp = 0;
    if (!next_code_point(text, size, pos, cp)) return false;
    points[count++] = cp;
  }
  return true;
}

// Points pieces at the full canonical decomposition of cp and returns its
// length; 0 when cp has none.
template <class Tables>
inline std::uint32_t decompose_point(std::uint32_t cp, const std::uint32_t*& pieces,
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

// cp's full canonical decomposition in pieces, or cp itself (pieces then
// points at cp, which must outlive its use) when it has none; 1 to 4 pieces.
template <class Tables>
inline std::uint32_t pieces_of(const std::uint32_t& cp, const std::uint32_t*& pieces,
                               std::uint32_t (&jamo)[3]) noexcept {
  const std::uint32_t count = decompose_point<Tables>(cp, pieces, jamo);
  if (count != 0) return count;
  pieces = &cp;
  return 1;
}

// The security flags of a piece of a decomposition: the skeleton reads only
// whether it is ignorable, which no ASCII code point is, so ASCII needs no
// table read.
template <class Tables>
inline std::uint8_t piece_flags(std::uint32_t piece) noexcept {
  return piece < 0x80 ? 0 : Tables::security(piece).flags;
}

template <class Tables>
void append_decomposition(std::uint32_t cp, PointSink& out) {
  std::uint32_t jamo[3];
  const std::uint32_t* pieces = nullptr;
  const std::uint32_t count = decompose_point<Tables>(cp, pieces, jamo);
  if (count == 0) {
    out.push(cp);
    return;
  }
  out.reserve_more(count);
  for (std::uint32_t k = 0; k < count; ++k) out.push(pieces[k]);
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
  for_polled_chunks(0, nfd_size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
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
  });
  if (changed) {
    nfc_detail::canonical_order(
        out.data(), out.size(),
        [](std::uint32_t cp) noexcept { return combining_class_of<Tables>(cp); }, scratch.order);
  }
  return out.size();
}

// What the skeleton makes of each ASCII code point, read once per version:
// itself (most), the UTF-8 of its decomposed prototype when that holds no
// mark, or nothing here (general) for the code point path to answer; no
// ASCII code point is ignorable, but were one, it would be general too.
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
      if ((Tables::security(c).flags & SecurityFlag::default_ignorable) != 0) {
        entries_[c].kind = general;
        continue;
      }
      if (prototype == nullptr) continue;
      std::string bytes;
      bool starters = true;
      for (std::uint32_t k = 0; k < length; ++k) {
        std::uint32_t jamo[3];
        const std::uint32_t* pieces = nullptr;
        const std::uint32_t count = pieces_of<Tables>(prototype[k], pieces, jamo);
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

// A code point's combining class, looked up only when an order check asks.
template <class Tables>
class LazyClass {
 public:
  void set(std::uint32_t cp, int cls) noexcept {
    cp_ = cp;
    class_ = cls;
  }
  std::uint8_t get() noexcept {
    if (class_ < 0) class_ = combining_class_of<Tables>(cp_);
    return static_cast<std::uint8_t>(class_);
  }

 private:
  std::uint32_t cp_ = 0;
  int class_ = 0;  // -1 until looked up
};

// The skeleton of text[0, size) in one pass, written as UTF-8 to out from
// the first code point that it changes on (out is left alone, and same set,
// when it changes none). Removal and replacement work on single code points,
// so where the decomposed text is in canonical order, and what is written
// stays so, both NFDs are just decompositions: that is every host but those
// that stack marks in unusual ways, and those answer reorder for the full
// computation.
//
// Order is checked only where it can break, so that most code points cost
// no lookup of their combining class: two code points that follow each
// other in NFC text (text_is_nfc) are in canonical order, so the decomposed
// text is checked only next to the pieces of a decomposition; the written
// text only where a code point was removed or replaced.
template <class Tables>
class SkeletonPass {
 public:
  SkeletonPass(const char* text, std::size_t size, bool text_is_nfc, std::string& out)
      : text_(text), size_(size), text_is_nfc_(text_is_nfc), out_(out) {}

  OnePass run(bool& same) {
    const AsciiSkeletons<Tables>& ascii = AsciiSkeletons<Tables>::get();
    // The end of the text and the next poll are one test.
    for (std::size_t pos = 0, stop = std::min(size_, cancel_poll_interval);;) {
      if (pos >= stop) {
        if (pos >= size_) break;
        poll_cancel();
        stop = std::min(size_, pos + cancel_poll_interval);
      }
      const std::size_t start = pos;
      std::uint32_t cp = static_cast<unsigned char>(text_[pos]);
      if (cp < 0x80) {
        bool replaced = false;
        for (; pos < size_; ++pos) {
          const auto c = static_cast<unsigned char>(text_[pos]);
          if (c >= 0x80) break;
          const auto& entry = ascii[c];
          replaced = entry.kind != AsciiSkeletons<Tables>::itself;
          if (!replaced) continue;
          if (entry.kind == AsciiSkeletons<Tables>::general) break;
          flush(pos);
          stage(entry.bytes, entry.size);
          pending_ = pos + 1;
        }
        // Every ASCII code point, and every one its prototype decomposes
        // to here, has class 0.
        decomposed_.set(0, 0);
        decomposed_checked_ = false;
        written_.set(0, 0);
        written_adjacent_ = !replaced;
        if (pos < size_ && static_cast<unsigned char>(text_[pos]) < 0x80) {
          const std::size_t at = pos++;
          const auto c = static_cast<unsigned char>(text_[at]);
          if (!take(c, Tables::security(c).flags, false, false, at, pos)) {
            return OnePass::reorder;
          }
        }
        continue;
      }
      if (!next_code_point(text_, size_, pos, cp)) return OnePass::malformed;
      const SecurityRecord record = Tables::security(cp);
      std::uint32_t jamo[3];
      const std::uint32_t* pieces = nullptr;
      const std::uint32_t count = (record.flags & SecurityFlag::decomposes) == 0
                                      ? 0
                                      : decompose_point<Tables>(cp, pieces, jamo);
      if (count == 0) {
        if (!take(cp, record.flags, false, !text_is_nfc_, start, pos)) return OnePass::reorder;
        continue;
      }
      flush(start);
      pending_ = pos;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t piece = pieces[i];
        if (!take(piece, piece_flags<Tables>(piece), true, true, pos, pos)) {
          return OnePass::reorder;
        }
      }
    }
    if (diverged_) {
      stage(text_ + pending_, size_ - pending_);
      spill();
    }
    same = !diverged_;
    return OnePass::done;
  }

 private:
  // Stages text[pending, at), the code points before at that are their
  // own skeleton: all of them before the first change.
  void flush(std::size_t at) {
    if (!diverged_) {
      diverged_ = true;
      // A skeleton is about as long as its text: room for that at once, so
      // that a long one is not copied as it grows.
      if (size_ > sizeof staged_) out_.reserve(size_ + sizeof staged_);
      stage(text_, at);
    } else {
      stage(text_ + pending_, at - pending_);
    }
  }

  // The skeleton is staged on the stack and written out a chunk at a time:
  // once for a host of ordinary length.
  void spill() {
    if (out_started_) {
      out_.append(staged_, staged_size_);
    } else {
      out_.assign(staged_, staged_size_);
      out_started_ = true;
    }
    staged_size_ = 0;
  }
  void stage(const char* bytes, std::size_t size) {
    if (size > sizeof staged_ - staged_size_) {
      spill();
      if (size > sizeof staged_) {
        out_.append(bytes, size);
        return;
      }
    }
    std::memcpy(staged_ + staged_size_, bytes, size);
    staged_size_ += size;
  }
  void write(std::uint32_t cp) {
    if (sizeof staged_ - staged_size_ < 4) spill();
    staged_size_ += encode_utf8_point(cp, staged_ + staged_size_);
  }

  // One code point of the decomposed text: a piece of a decomposition
  // (written, not copied), or text[start, stop) as it stands. checked asks
  // for its order to be checked against the code points around it. False
  // when the order of marks would need the full computation.
  [[gnu::always_inline]] bool take(std::uint32_t cp, std::uint8_t flags, bool piece, bool checked,
                                   std::size_t start, std::size_t stop) {
    int cls = -1;
    if (checked || decomposed_checked_) {
      cls = combining_class_of<Tables>(cp);
      if (cls != 0 && cls < decomposed_.get()) return false;
    }
    decomposed_.set(cp, cls);
    decomposed_checked_ = checked;

    if ((flags & SecurityFlag::default_ignorable) != 0) {
      if (!piece) {
        flush(start);
        pending_ = stop;
      }
      written_adjacent_ = false;
      return true;
    }
    std::uint32_t length = 0;
    const std::uint32_t* prototype = Tables::confusable_prototype(cp, length);
    if (prototype == nullptr) {
      if (!written_adjacent_) {
        if (cls < 0) cls = combining_class_of<Tables>(cp);
        if (cls != 0 && cls < written_.get()) return false;
      }
      if (piece) write(cp);
      written_.set(cp, cls);
      written_adjacent_ = true;
      return true;
    }
    if (!piece) {
      flush(start);
      pending_ = stop;
    }
    for (std::uint32_t k = 0; k < length; ++k) {
      std::uint32_t jamo[3];
      const std::uint32_t* pieces = nullptr;
      const std::uint32_t count = pieces_of<Tables>(prototype[k], pieces, jamo);
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t written_class = combining_class_of<Tables>(pieces[i]);
        if (written_class != 0 && written_class < written_.get()) return false;
        write(pieces[i]);
        written_.set(pieces[i], written_class);
      }
    }
    written_adjacent_ = false;
    return true;
  }

  const char* text_;
  std::size_t size_;
  bool text_is_nfc_;
  std::string& out_;
  bool diverged_ = false;
  std::size_t pending_ = 0;
  char staged_[256];
  std::size_t staged_size_ = 0;
  bool out_started_ = false;
  // The last code point of the decomposed text, and whether its order with
  // the next one is to be checked: it was a piece of a decomposition, or of
  // text not known to be NFC.
  LazyClass<Tables> decomposed_;
  bool decomposed_checked_ = false;
  // The last code point written, and whether the next code point of the
  // decomposed text, when kept, follows it there too.
  LazyClass<Tables> written_;
  bool written_adjacent_ = true;
};

// The skeleton of text[0, size) in out, except when it is the text itself:
// then same is set and out is left as it was. False for malformed UTF-8.
template <class Tables>
bool skeleton_utf8(const char* text, std::size_t size, bool text_is_nfc, std::string& out,
                   bool& same, LazyScratch& lazy) {
  same = false;
  const OnePass pass = SkeletonPass<Tables>(text, size, text_is_nfc, out).run(same);
  if (pass != OnePass::reorder) return pass == OnePass::done;

  SecurityScratch& scratch = lazy.get();
  std::size_t count = 0;
  if (!decode_into(text, size, scratch.points, count)) return false;
  const std::size_t skeleton_size =
      skeleton_points<Tables>(scratch.points.data.get(), count, scratch);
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
constexpr ScriptSet every_script{
    {every_script_word, every_script_word, every_script_word, every_script_word}};

bool is_every_script(const ScriptSet& set) noexcept {
  return (set.words[0] & set.words[1] & set.words[2] & set.words[3]) == every_script_word;
}

// What one pass over a label's code points gathers for the rules.
struct LabelScan {
  bool all_allowed = true;
  bool ascii_letter = false;
  bool mixed_numbers = false;
  // The marks rule on the NFD as it is read, code point by code point and
  // decomposition by decomposition; it holds unless marks_need_order.
  bool marks_broken = false;
  bool marks_need_order = false;
  // A run of more than four nonspacing marks between starters, which
  // breaks the rule in any order: ordering moves no mark out of it.
  bool marks_broken_in_any_order = false;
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
  if ((first & (bit(Script::Hiragana) | bit(Script::Katakana))) != 0)
    first |= bit(Script::Japanese);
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

// Runs of nonspacing marks with a starter on each side, read as the NFD is:
// canonical ordering permutes marks only between starters, so such a run
// keeps its length in any order. Classes are looked up only at a run's ends.
template <class Tables>
struct StarterBoundedMarks {
  std::size_t length = 0;
  bool opened_by_starter = false;
  bool broken = false;

  // cp, nonspacing or not, comes after the code point previous holds.
  void step(std::uint32_t cp, bool nonspacing, LazyClass<Tables>& previous) noexcept {
    if (nonspacing) {
      if (length == 0) opened_by_starter = previous.get() == 0;
      ++length;
    } else if (length != 0) {
      close(cp);
    }
  }
  // cp ends a run.
  void close(std::uint32_t cp) noexcept {
    if (length > 4 && opened_by_starter && combining_class_of<Tables>(cp) == 0) broken = true;
    length = 0;
  }
  bool broken_at_end() const noexcept { return broken || (length > 4 && opened_by_starter); }
};

// One table read per non-ASCII code point; a label of one script reads its
// script set once. A code point with a decomposition costs the reads of its
// pieces, and a combining class is read only next to those pieces: the
// label is NFC, so two code points that follow each other in it are in
// canonical order already.
template <class Tables>
LabelScan scan_label(const char* label, std::size_t size) {
  LabelScan scan;
  std::uint32_t zero = no_zero;
  std::uint8_t flags_all = 0xFF;
  std::uint32_t last_set = 0xFFFFFFFF;
  MarkRun marks;
  StarterBoundedMarks<Tables> long_marks;
  // The last code point of the NFD, and whether it was a piece of a
  // decomposition, whose order with the next one is to be checked.
  LazyClass<Tables> previous;
  bool previous_piece = false;
  // The end of the text and the next poll are one test.
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    const auto c = static_cast<unsigned char>(label[pos]);
    if (c < 0x80) {
      ++pos;
      marks.length = 0;
      if (long_marks.length != 0) long_marks.close(c);
      previous.set(c, 0);
      previous_piece = false;
      if (static_cast<unsigned>((c | 0x20) - 'a') < 26) {
        scan.ascii_letter = true;
      } else if (static_cast<unsigned>(c - '0') < 10) {
        if (zero == no_zero) zero = '0';
        scan.mixed_numbers |= zero != '0';
      }
      continue;
    }
    std::uint32_t cp = 0;
    if (!next_code_point(label, size, pos, cp)) {
      scan.malformed = true;
      return scan;
    }
    const SecurityRecord record = Tables::security(cp);
    flags_all &= record.flags;
    if (record.script_set != last_set) {
      last_set = record.script_set;
      add_scripts<Tables>(record.script_set, scan);
    }
    if (record.digit != 0) {
      const std::uint32_t digit_zero = cp - (record.digit - 1u);
      if (zero == no_zero) zero = digit_zero;
      scan.mixed_numbers |= zero != digit_zero;
    }
    if ((record.flags & SecurityFlag::decomposes) == 0) {
      const bool nonspacing = (record.flags & SecurityFlag::nonspacing_mark) != 0;
      long_marks.step(cp, nonspacing, previous);
      int cls = -1;
      if (previous_piece) {
        cls = combining_class_of<Tables>(cp);
        scan.marks_need_order |= cls != 0 && cls < previous.get();
      }
      previous.set(cp, cls);
      previous_piece = false;
      scan.marks_broken |= !marks.add(cp, nonspacing);
      if (!nonspacing) {
        // After a code point that is no nonspacing mark, those that are
        // neither nonspacing marks, digits nor decomposable leave every rule
        // as it stands but for flags_all, the script sets and the last code
        // point: a long label of letters is read in this loop.
        std::uint32_t last = cp;
        while (pos < stop && static_cast<unsigned char>(label[pos]) >= 0x80) {
          std::size_t next = pos;
          std::uint32_t point = 0;
          if (!next_letter_point(label, size, next, point)) break;
          const SecurityRecord plain = Tables::security(point);
          constexpr std::uint8_t rule_flags =
              SecurityFlag::decomposes | SecurityFlag::nonspacing_mark;
          if ((plain.flags & rule_flags) != 0 || plain.digit != 0) break;
          flags_all &= plain.flags;
          if (plain.script_set != last_set) {
            last_set = plain.script_set;
            add_scripts<Tables>(plain.script_set, scan);
          }
          last = point;
          pos = next;
        }
        if (last != cp) previous.set(last, -1);
      }
      continue;
    }
    // Jamo are starters and no marks.
    if (cp - hangul::s_base < hangul::s_count) {
      marks.length = 0;
      long_marks.step(hangul::l_base, false, previous);
      previous.set(hangul::l_base, 0);
      previous_piece = false;
      continue;
    }
    std::uint32_t jamo[3];
    const std::uint32_t* pieces = nullptr;
    const std::uint32_t count = pieces_of<Tables>(cp, pieces, jamo);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t piece = pieces[i];
      const bool nonspacing =
          piece >= 0x0300 && (Tables::security(piece).flags & SecurityFlag::nonspacing_mark) != 0;
      long_marks.step(piece, nonspacing, previous);
      const std::uint8_t cls = combining_class_of<Tables>(piece);
      scan.marks_need_order |= cls != 0 && cls < previous.get();
      previous.set(piece, cls);
      previous_piece = true;
      scan.marks_broken |= !marks.add(piece, nonspacing);
    }
  }
  scan.all_allowed = (flags_all & SecurityFlag::allowed) != 0;
  scan.marks_broken_in_any_order = long_marks.broken_at_end();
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
  constexpr std::uint64_t highly =
      bit(Script::Han_with_Bopomofo) | bit(Script::Japanese) | bit(Script::Korean);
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
  return any_in_polled_chunks(0, nfd_size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t cp = nfd[i];
      const bool nonspacing =
          cp >= 0x80 && (Tables::security(cp).flags & SecurityFlag::nonspacing_mark) != 0;
      if (!marks.add(cp, nonspacing)) return true;
    }
    return false;
  });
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
bool skeleton_is_ascii_word(const char* label, std::size_t size) {
  // The end of the text and the next poll are one test.
  for (std::size_t pos = 0, stop = std::min(size, cancel_poll_interval);;) {
    if (pos >= stop) {
      if (pos >= size) break;
      poll_cancel();
      stop = std::min(size, pos + cancel_poll_interval);
    }
    std::uint32_t cp = static_cast<unsigned char>(label[pos]);
    if (cp < 0x80) {
      ++pos;
      if (!maps_to_ascii_word<Tables>(cp, 0)) return false;
      continue;
    }
    if (!next_code_point(label, size, pos, cp)) return false;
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
      if (!maps_to_ascii_word<Tables>(pieces[i], piece_flags<Tables>(pieces[i]))) return false;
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
  if (scan.marks_need_order ? scan.marks_broken_in_any_order ||
                                  nfd_marks_broken_ordered<Tables>(label, size, lazy.get())
                            : scan.marks_broken) {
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

// The labels of a host's ASCII form, read in step with its Unicode form:
// both come from one processing, so they have the same labels in the same
// order.
class AsciiLabels {
 public:
  AsciiLabels(const char* ascii, std::size_t size) noexcept : ascii_(ascii), size_(size) {}

  bool present() const noexcept { return ascii_ != nullptr; }

  // Appends label number index (counted from 0); indexes must not decrease.
  void append(std::size_t index, std::string& out) {
    while (index_ < index && start_ < size_) {
      while (start_ < size_ && ascii_[start_] != '.') ++start_;
      if (start_ < size_) ++start_;
      ++index_;
    }
    std::size_t stop = start_;
    while (stop < size_ && ascii_[stop] != '.') ++stop;
    out.append(ascii_ + start_, stop - start_);
  }

 private:
  const char* ascii_;
  std::size_t size_;
  std::size_t start_ = 0;
  std::size_t index_ = 0;
};

template <class Tables>
DisplayRule safe_display_with(const char* host, std::size_t size, std::string& display,
                              bool& display_is_text, AsciiLabels ascii, LazyScratch& lazy) {
  display_is_text = true;
  std::size_t first = 0;
  while (first < size && static_cast<unsigned char>(host[first]) < 0x80) ++first;
  if (first == size) return DisplayRule::none;
  // The labels before the first non-ASCII byte are ASCII: they pass.
  std::size_t start = first;
  while (start != 0 && host[start - 1] != '.') --start;

  int last_ascii = -1;
  std::size_t copied = 0;
  std::size_t label_index = 0;
  for (std::size_t i = 0; i < start; ++i) label_index += host[i] == '.';
  DisplayRule first_rule = DisplayRule::none;
  CancelCountdown countdown;
  for (;; ++label_index) {
    std::size_t stop = start;
    unsigned char seen = 0;
    const std::size_t near = std::min(size, start + 64);
    while (stop < near && host[stop] != '.') seen |= static_cast<unsigned char>(host[stop++]);
    if (stop == near && stop != size) {
      // A long label: its end found first, then its bytes gathered in a loop
      // that the compiler vectorises.
      const void* const dot = std::memchr(host + stop, '.', size - stop);
      const std::size_t end =
          dot == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(dot) - host);
      for (; stop < end; ++stop) seen |= static_cast<unsigned char>(host[stop]);
    }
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
        if (ascii.present()) {
          ascii.append(label_index, display);
        } else {
          append_ace_label(host + start, stop - start, display, lazy.get());
        }
        copied = stop;
      }
    }
    if (stop == size) break;
    countdown.tick(stop + 1 - start);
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
    if (!skeleton_utf8<decltype(tables)>(text, size, false, out, same, lazy)) return false;
    if (same) out.assign(text, size);
    return true;
  });
}

HostOutcome host_skeleton_into(const char* text, std::size_t size, const NormalizeOptions& options,
                               std::string& unicode, std::string& skeleton) {
  HostOutcome outcome = host_to_unicode_into(text, size, options, unicode);
  if (!outcome.ok) return outcome;
  const UnicodeForm form = unicode_form(outcome, text, size, unicode);
  bool same = false;
  with_unicode_tables(options.version, false, [&](auto tables) {
    LazyScratch lazy;
    return skeleton_utf8<decltype(tables)>(form.data, form.size, true, skeleton, same, lazy);
  });
  if (same && !outcome.unicode_is_text) skeleton.swap(unicode);
  outcome.unicode_is_text = outcome.unicode_is_text && same;
  // The Unicode form is only scratch here: a long one is given back at
  // once, so that it is not held while the caller copies the skeleton, nor
  // kept after the call.
  if (unicode.capacity() > long_scratch_string_bytes) std::string().swap(unicode);
  return outcome;
}

DisplayRule safe_display(const char* unicode, std::size_t size, UnicodeVersion version,
                         std::string& display, bool& display_is_text, const char* ascii,
                         std::size_t ascii_size) {
  display_is_text = true;
  LazyScratch lazy;
  return with_unicode_tables(version, DisplayRule::none, [&](auto tables) {
    return safe_display_with<decltype(tables)>(unicode, size, display, display_is_text,
                                               AsciiLabels(ascii, ascii_size), lazy);
  });
}

namespace {

// Below this, a label kept is encoded again in less time than finding
// whether the ASCII form could be written beside the Unicode form.
constexpr std::size_t ascii_form_beside_bytes = 4096;

// Whether text is all ASCII and holds a label that starts "xn--", in any
// case: then its ASCII form is its labels as they stand or lowered.
bool ascii_with_ace_label(const char* text, std::size_t size) noexcept {
  unsigned char seen = 0;
  for (std::size_t i = 0; i < size; ++i) seen |= static_cast<unsigned char>(text[i]);
  if (seen >= 0x80) return false;
  // Found by its "--", the rarer part.
  for (const char* dash = static_cast<const char*>(std::memchr(text, '-', size));
       dash != nullptr && dash + 1 < text + size;
       dash = static_cast<const char*>(std::memchr(dash + 1, '-', text + size - dash - 1))) {
    const std::size_t at = static_cast<std::size_t>(dash - text);
    if (at >= 2 && dash[1] == '-' && (text[at - 2] | 0x20) == 'x' && (text[at - 1] | 0x20) == 'n' &&
        (at == 2 || text[at - 3] == '.')) {
      return true;
    }
  }
  return false;
}

}  // namespace

HostOutcome host_to_display_into(const char* text, std::size_t size,
                                 const NormalizeOptions& options, std::string& unicode,
                                 std::string& display, DisplayRule& rule) {
  rule = DisplayRule::none;
  // The ASCII form of an ASCII host is its labels as they stand (or
  // lowered), so for a long one with an "xn--" label it costs little beside
  // the Unicode form, and a label the display keeps is then copied from it
  // rather than encoded again. Other hosts, most of them, take the Unicode
  // form alone, and a label kept is encoded again.
  LazyScratch lazy;
  const bool with_ascii = size > ascii_form_beside_bytes && ascii_with_ace_label(text, size);
  std::string* const ascii = with_ascii ? &lazy.get().ascii : nullptr;
  HostOutcome outcome = with_ascii ? host_check_into(text, size, options, *ascii, unicode)
                                   : host_to_unicode_into(text, size, options, unicode);
  if (!outcome.ok) return outcome;
  // An ASCII text that is its own Unicode form has only ASCII labels.
  if (outcome.unicode_is_text && outcome.text_is_ascii) return outcome;
  const UnicodeForm form = unicode_form(outcome, text, size, unicode);
  const UnicodeForm ascii_form =
      !with_ascii ? UnicodeForm{nullptr, 0}
                  : outcome.ascii_is_text ? UnicodeForm{text, size}
                                          : UnicodeForm{ascii->data(), ascii->size()};
  bool display_is_text = true;
  rule = with_unicode_tables(options.version, DisplayRule::none, [&](auto tables) {
    return safe_display_with<decltype(tables)>(form.data, form.size, display, display_is_text,
                                               AsciiLabels(ascii_form.data, ascii_form.size),
                                               lazy);
  });
  if (!display_is_text) {
    outcome.unicode_is_text = false;
  } else if (!outcome.unicode_is_text) {
    display.swap(unicode);
  }
  // As in host_skeleton_into, unicode is only scratch.
  if (unicode.capacity() > long_scratch_string_bytes) std::string().swap(unicode);
  return outcome;
}

}  // namespace ravelin
