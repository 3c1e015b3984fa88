#include "security/skeleton.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/cancel.hpp"
#include "core/limits.hpp"
#include "core/utf8.hpp"
#include "security/scratch.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

using namespace security_detail;

namespace {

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

}  // namespace ravelin
