#include "host/normalize.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__) && defined(__GNUC__)
#define RAVELIN_HOST_SSE2 1
#include <emmintrin.h>
#endif

#include "core/errors.hpp"
#include "core/scratch.hpp"
#include "host/bidi.hpp"
#include "host/label_checks.hpp"
#include "punycode/punycode.hpp"
#include "unicode/nfc.hpp"

namespace ravelin {

namespace {

constexpr std::size_t max_label_bytes = 63;
constexpr std::size_t max_name_bytes = 253;

NormalizeResult failed() { return NormalizeResult{false, std::string()}; }

bool is_ace_piece(const CodePoints& piece) {
  return piece.size() >= 4 && piece[0] == 'x' && piece[1] == 'n' && piece[2] == '-' &&
         piece[3] == '-';
}

// The output text of one checked label; false fails the host.
bool label_output(const PreparedLabel& label, std::string& out) {
  try {
    if (label.was_ace) {
      // Only the exact Punycode form of its own decoded text is accepted, so an
      // "xn--" label is never rewritten into another form.
      if (punycode_encode_label_fallback(codepoints_to_utf8(label.code_points)) !=
          label.ace_text) {
        return false;
      }
      out = label.ace_text;
      return true;
    }
    out = codepoints_to_utf8(label.code_points);
    if (has_non_ascii(out)) out = punycode_encode_label_fallback(out);
    return true;
  } catch (const RavelinError&) {
    return false;
  }
}

}  // namespace

bool prepare_label(CodePoints piece, PreparedLabel& out) {
  if (piece.empty()) return false;
  if (!is_ace_piece(piece)) {
    out.code_points = std::move(piece);
    out.was_ace = false;
    out.ace_text.clear();
    return true;
  }
  try {
    out.was_ace = true;
    out.ace_text = codepoints_to_utf8(piece);
    out.code_points = utf8_to_codepoints(punycode_decode_label_fallback(out.ace_text));
  } catch (const RavelinError&) {
    return false;
  }
  return true;
}

namespace host_detail {

namespace {

// What one byte can be in a host that normalises to itself (or to itself
// lowered); everything else, non-ASCII included, is left to the pipeline.
enum : unsigned char { plain_byte = 0, upper_byte = 1, dot_byte = 2, other_byte = 4 };

struct ByteKinds {
  unsigned char kind[256];
  constexpr ByteKinds() : kind() {
    for (int c = 0; c < 256; ++c) {
      unsigned char k = other_byte;
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') k = plain_byte;
      if (c >= 'A' && c <= 'Z') k = upper_byte;
      if (c == '.') k = dot_byte;
      kind[c] = k;
    }
  }
};
constexpr ByteKinds byte_kinds;

// A label that the pipeline would write back as it stands: not empty, not
// "xn--" in any case (those are decoded), and within the rules the options
// turn on.
bool plain_label(const char* label, std::size_t length, const NormalizeOptions& options) noexcept {
  if (length == 0) return false;
  const bool dashes_at_3_4 = length >= 4 && label[2] == '-' && label[3] == '-';
  if (dashes_at_3_4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n') return false;
  if (options.check_hyphens && (label[0] == '-' || label[length - 1] == '-' || dashes_at_3_4)) {
    return false;
  }
  return !(options.verify_dns_length && length > max_label_bytes);
}

AsciiVerdict scalar_verdict(const char* text, std::size_t end,
                            const NormalizeOptions& options) noexcept {
  unsigned seen = 0;
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned kind = byte_kinds.kind[static_cast<unsigned char>(text[i])];
    if (kind >= dot_byte) {
      if (kind != dot_byte) return AsciiVerdict::other;
      if (!plain_label(text + label_start, i - label_start, options)) return AsciiVerdict::other;
      label_start = i + 1;
    }
    seen |= kind;
  }
  if (!plain_label(text + label_start, end - label_start, options)) return AsciiVerdict::other;
  return (seen & upper_byte) != 0 ? AsciiVerdict::lowered : AsciiVerdict::unchanged;
}

#if RAVELIN_HOST_SSE2
// Hosts of up to 64 bytes, nearly all of them, are classified 16 bytes at a
// time into bit masks of dots, hyphens and capitals, and the label rules are
// read off the masks.
constexpr std::size_t mask_bits = 64;

// Short hosts are assembled in registers: a padded copy in memory would
// stall the vector load behind the byte stores. 'a' is plain, so the padding
// changes no mask. x86 is little-endian: byte i of the text is byte i of the
// word.
constexpr long long padding_word = 0x6161616161616161LL;

inline long long word(const char* text) noexcept {
  long long w;
  std::memcpy(&w, text, sizeof w);
  return w;
}

// Bytes [0, n) of text, n from 1 to 8, padded.
inline long long partial_word(const char* text, std::size_t n) noexcept {
  if (n == 8) return word(text);
  std::uint64_t w;
  if (n >= 4) {
    // Two overlapping 4-byte loads; the overlap holds the same bytes twice.
    std::uint32_t low, high;
    std::memcpy(&low, text, 4);
    std::memcpy(&high, text + n - 4, 4);
    w = low | (std::uint64_t{high} << (8 * (n - 4)));
  } else {
    w = 0;
    for (std::size_t i = 0; i < n; ++i) {
      w |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
  }
  w |= static_cast<std::uint64_t>(padding_word) << (8 * n);
  return static_cast<long long>(w);
}

inline unsigned kind_masks(__m128i v, unsigned& dots, unsigned& hyphens, unsigned& uppers) {
  // Bytes from 0x80 up are negative here, so they fall in no range.
  const auto in_range = [v](char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  const __m128i lower = in_range('a', 'z');
  const __m128i upper = in_range('A', 'Z');
  const __m128i digit = in_range('0', '9');
  const __m128i hyphen = _mm_cmpeq_epi8(v, _mm_set1_epi8('-'));
  const __m128i dot = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  const __m128i allowed = _mm_or_si128(_mm_or_si128(_mm_or_si128(lower, upper), digit),
                                       _mm_or_si128(hyphen, dot));
  dots = static_cast<unsigned>(_mm_movemask_epi8(dot));
  hyphens = static_cast<unsigned>(_mm_movemask_epi8(hyphen));
  uppers = static_cast<unsigned>(_mm_movemask_epi8(upper));
  return static_cast<unsigned>(_mm_movemask_epi8(allowed));
}

AsciiVerdict masked_verdict(const char* text, std::size_t end,
                            const NormalizeOptions& options) noexcept {
  std::uint64_t dots = 0;
  std::uint64_t hyphens = 0;
  std::uint64_t uppers = 0;
  const auto add_block = [&](__m128i v, std::size_t offset) {
    unsigned d, h, u;
    if (kind_masks(v, d, h, u) != 0xFFFFu) return false;
    dots |= std::uint64_t{d} << offset;
    hyphens |= std::uint64_t{h} << offset;
    uppers |= std::uint64_t{u} << offset;
    return true;
  };
  if (end < 16) {
    const __m128i v = end <= 8 ? _mm_set_epi64x(padding_word, partial_word(text, end))
                               : _mm_set_epi64x(partial_word(text + 8, end - 8), word(text));
    if (!add_block(v, 0)) return AsciiVerdict::other;
  }
  // The last block overlaps the one before it rather than reading past the
  // end; the masks are or-ed, so the overlap is harmless.
  for (std::size_t offset = 0; end >= 16; offset += 16) {
    if (offset + 16 > end) offset = end - 16;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + offset));
    if (!add_block(v, offset)) return AsciiVerdict::other;
    if (offset + 16 == end) break;
  }

  // Empty labels: first, last, or two dots in a row.
  if ((dots & 1) != 0 || ((dots >> (end - 1)) & 1) != 0 || (dots & (dots >> 1)) != 0) {
    return AsciiVerdict::other;
  }
  const std::uint64_t starts = 1 | (dots << 1);
  // Labels of at least four bytes with hyphens third and fourth: bit s + 2
  // for the label starting at s.
  std::uint64_t dashes_at_3_4 = hyphens & (hyphens >> 1) & (starts << 2) & ~(dots << 1);
  if (options.check_hyphens) {
    const std::uint64_t last_bytes = (dots >> 1) | (std::uint64_t{1} << (end - 1));
    if (dashes_at_3_4 != 0 || (hyphens & (starts | last_bytes)) != 0) return AsciiVerdict::other;
  }
  while (dashes_at_3_4 != 0) {
    const char* label = text + (__builtin_ctzll(dashes_at_3_4) - 2);
    if ((label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n') return AsciiVerdict::other;
    dashes_at_3_4 &= dashes_at_3_4 - 1;
  }
  // Only one label can pass 63 bytes in 64.
  if (options.verify_dns_length && end > max_label_bytes && dots == 0) return AsciiVerdict::other;
  return uppers != 0 ? AsciiVerdict::lowered : AsciiVerdict::unchanged;
}
#endif

}  // namespace

AsciiVerdict ascii_verdict(const char* text, std::size_t size,
                           const NormalizeOptions& options) noexcept {
  if (size == 0) return AsciiVerdict::other;
  // A single trailing '.' marks the root; the label before it must not be
  // empty, which the label checks see like any other.
  const std::size_t end = text[size - 1] == '.' ? size - 1 : size;
  if (end == 0) return AsciiVerdict::other;
  if (options.verify_dns_length && end > max_name_bytes) return AsciiVerdict::other;
#if RAVELIN_HOST_SSE2
  if (end <= mask_bits) return masked_verdict(text, end, options);
#endif
  return scalar_verdict(text, end, options);
}

void lower_ascii(const char* text, std::size_t size, char* out) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
  }
}

bool ascii_fast_path(const std::string& host, const NormalizeOptions& options,
                     NormalizeResult& result) {
  const AsciiVerdict verdict = ascii_verdict(host.data(), host.size(), options);
  if (verdict == AsciiVerdict::other) return false;
  result.ok = true;
  result.value = host;
  if (verdict == AsciiVerdict::lowered) lower_ascii(host.data(), host.size(), &result.value[0]);
  return true;
}

template <class Tables>
NormalizeResult host_normalize_general(const std::string& host,
                                       const NormalizeOptions& options) {
  CodePoints input;
  try {
    input = utf8_to_codepoints(host);
  } catch (const RavelinError&) {
    return failed();
  }
  if (input.empty()) return failed();

  // Only a literal '.' at the very end marks the root; U+3002 and its kin
  // there leave an empty last label.
  bool trailing_dot = false;
  if (input.back() == '.') {
    if (input.size() == 1 || input[input.size() - 2] == '.') return failed();
    input.pop_back();
    trailing_dot = true;
  }

  CodePoints mapped;
  mapped.reserve(input.size());
  for (const std::uint32_t cp : input) {
    const std::uint32_t* mapping = nullptr;
    std::uint32_t length = 0;
    const auto status =
        static_cast<std::uint8_t>(Tables::idna_lookup(cp, mapping, length));
    switch (status) {
      case static_cast<std::uint8_t>(IdnaStatus::valid):
      case static_cast<std::uint8_t>(IdnaStatus::deviation):  // nontransitional
        mapped.push_back(cp);
        break;
      case static_cast<std::uint8_t>(IdnaStatus::ignored):
        break;
      case static_cast<std::uint8_t>(IdnaStatus::mapped):
        if (length != 0) mapped.insert(mapped.end(), mapping, mapping + length);
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed):
        return failed();
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_valid):
        if (options.use_std3_ascii_rules) return failed();
        mapped.push_back(cp);
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_mapped):
        if (options.use_std3_ascii_rules) return failed();
        if (length != 0) mapped.insert(mapped.end(), mapping, mapping + length);
        break;
      default:  // no status the tables define
        break;
    }
  }
  input = CodePoints();

  const CodePoints normalized = nfc<Tables>(mapped);
  mapped = CodePoints();

  std::size_t dots = 0;
  for (const std::uint32_t cp : normalized) dots += cp == '.';
  std::vector<PreparedLabel> labels;
  labels.reserve(dots + 1);
  std::size_t piece_start = 0;
  for (std::size_t i = 0; i <= normalized.size(); ++i) {
    if (i < normalized.size() && normalized[i] != '.') continue;
    labels.emplace_back();
    if (!prepare_label(CodePoints(normalized.begin() + static_cast<std::ptrdiff_t>(piece_start),
                                  normalized.begin() + static_cast<std::ptrdiff_t>(i)),
                       labels.back())) {
      return failed();
    }
    piece_start = i + 1;
  }

  const bool bidi = is_bidi_domain_name<Tables>(labels);

  std::vector<std::string> outputs;
  outputs.reserve(labels.size());
  for (const PreparedLabel& label : labels) {
    if (!check_label<Tables>(label, options)) return failed();
    if (bidi && !check_bidi_label<Tables>(label.code_points)) return failed();
    outputs.emplace_back();
    if (!label_output(label, outputs.back())) return failed();
  }

  std::size_t total = outputs.size() - 1;
  for (const std::string& output : outputs) {
    if (options.verify_dns_length && output.size() > max_label_bytes) return failed();
    total += output.size();
  }
  if (options.verify_dns_length && total > max_name_bytes) return failed();

  NormalizeResult result{true, std::string()};
  result.value.reserve(total + (trailing_dot ? 1 : 0));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i != 0) result.value.push_back('.');
    result.value += outputs[i];
  }
  if (trailing_dot) result.value.push_back('.');
  return result;
}

namespace {

// One label of the normalised host: its code points are decoded[start,
// start + size) for an "xn--" label and normalized[start, start + size)
// otherwise; an "xn--" label's own text is normalized[text_start,
// text_start + size_of_text), all ASCII.
struct LabelSpan {
  std::size_t start;
  std::size_t size;
  bool was_ace;
  std::size_t text_start;
  std::size_t text_size;
};

// What a long host spills into, kept per thread between calls (see
// core/scratch.hpp): one block for each buffer of host_normalize_direct, and
// the composed text with its ordering scratch for hosts not already in NFC.
struct HostScratch {
  ScratchBlock<std::uint32_t> mapped;
  ScratchBlock<LabelSpan> labels;
  ScratchBlock<std::uint32_t> decoded;
  ScratchBlock<char> ace_text;
  CodePoints composed;
  std::vector<std::uint32_t> order;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_normalize;

  std::size_t bytes_held() const noexcept {
    return mapped.bytes_held() + labels.bytes_held() + decoded.bytes_held() +
           ace_text.bytes_held() + (composed.capacity() + order.capacity()) * sizeof(std::uint32_t);
  }
};

// A growable array that lives on the stack up to Inline elements, which
// covers hosts of any ordinary length, and beyond that in a scratch block
// that outlives the call. Only for trivially copyable T.
template <class T, std::size_t Inline>
class SmallBuffer {
 public:
  explicit SmallBuffer(ScratchBlock<T>& spill) noexcept : spill_(spill) {}
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }

  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    capacity = std::max(capacity, 2 * capacity_);
    if (spill_.capacity < capacity) {
      std::unique_ptr<T[]> grown(new T[capacity]);
      std::memcpy(grown.get(), data_, size_ * sizeof(T));
      spill_.data = std::move(grown);
      spill_.capacity = capacity;
    } else {
      // Still inline: a block larger than this buffer ever was is already
      // there from an earlier call.
      std::memcpy(spill_.data.get(), data_, size_ * sizeof(T));
    }
    data_ = spill_.data.get();
    capacity_ = spill_.capacity;
  }
  void resize(std::size_t size) {
    reserve(size);
    size_ = size;
  }
  void push_back(T value) {
    if (size_ == capacity_) reserve(size_ + 1);
    data_[size_++] = value;
  }

 private:
  T inline_[Inline];
  ScratchBlock<T>& spill_;
  T* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = Inline;
};

constexpr std::size_t inline_points = 256;

// What the tables map the common ASCII bytes to (a-z, 0-9, '-' and '.' to
// themselves, A-Z to a-z), which a test holds them to; 0 sends a byte to the
// table lookup.
struct AsciiMapping {
  std::uint8_t to[128];
  constexpr AsciiMapping() : to() {
    for (int c = 0; c < 128; ++c) {
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.') to[c] = c;
      if (c >= 'A' && c <= 'Z') to[c] = static_cast<std::uint8_t>(c + ('a' - 'A'));
    }
  }
};
constexpr AsciiMapping ascii_mapping;

}  // namespace

// The pipeline of host_normalize_general, step for step, without its
// intermediate strings and vectors: code points stay in stack buffers (a
// long host's in scratch kept per thread), labels are spans of them, "xn--"
// labels are decoded and re-encoded on code points, and the output labels
// are written straight into the result. Every rejection gives the same
// failed result whichever step finds it, so the order in which steps meet a
// failure does not matter.
template <class Tables>
NormalizeResult host_normalize_direct(const char* text, std::size_t size,
                                      const NormalizeOptions& options) {
  if (size == 0) return failed();
  // A '.' byte is always a whole code point, so the root test reads bytes;
  // malformed UTF-8 anywhere fails below.
  bool trailing_dot = false;
  std::size_t end = size;
  if (text[size - 1] == '.') {
    if (size == 1 || text[size - 2] == '.') return failed();
    trailing_dot = true;
    end = size - 1;
  }

  // The loop writes through a local pointer: each input byte yields at most
  // one code point except through a mapping, so room for the bytes still to
  // come is checked only where a mapping is appended.
  const ScratchLease<HostScratch> scratch;
  SmallBuffer<std::uint32_t, inline_points> mapped(scratch->mapped);
  mapped.reserve(end);
  std::uint32_t* points = mapped.data();
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < end;) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    std::uint32_t cp = byte;
    if (byte < 0x80) {
      ++pos;
      const std::uint8_t plain = ascii_mapping.to[byte];
      if (plain != 0) {
        points[count++] = plain;
        continue;
      }
    } else {
      // Locals of their own, so that pos and the code points stay in
      // registers on the ASCII path.
      std::size_t next = pos;
      std::uint32_t value = 0;
      ErrorCode error;
      if (!decode_utf8_sequence(text, end, next, value, error)) return failed();
      pos = next;
      cp = value;
    }
    const std::uint32_t* mapping = nullptr;
    std::uint32_t length = 0;
    switch (static_cast<std::uint8_t>(Tables::idna_lookup(cp, mapping, length))) {
      case static_cast<std::uint8_t>(IdnaStatus::valid):
      case static_cast<std::uint8_t>(IdnaStatus::deviation):  // nontransitional
        points[count++] = cp;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::ignored):
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed):
        return failed();
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_valid):
        if (options.use_std3_ascii_rules) return failed();
        points[count++] = cp;
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_mapped):
        if (options.use_std3_ascii_rules) return failed();
        // fall through
      case static_cast<std::uint8_t>(IdnaStatus::mapped):
        if (count + length + (end - pos) > mapped.capacity()) {
          mapped.resize(count);
          mapped.reserve(count + length + (end - pos));
          points = mapped.data();
        }
        std::memcpy(points + count, mapping, length * sizeof *points);
        count += length;
        break;
      default:  // no status the tables define
        break;
    }
  }
  mapped.resize(count);

  const std::uint32_t* normalized = mapped.data();
  std::size_t normalized_size = mapped.size();
  if (!nfc_quick_yes<Tables>(normalized, normalized_size)) {
    nfc_into<Tables>(normalized, normalized_size, scratch->composed, scratch->order);
    normalized = scratch->composed.data();
    normalized_size = scratch->composed.size();
  }

  // Split and decode. An "xn--" piece holding a byte from 0x80 up fails in
  // the decoder, so its text is taken as ASCII here.
  SmallBuffer<LabelSpan, 16> labels(scratch->labels);
  SmallBuffer<std::uint32_t, inline_points> decoded(scratch->decoded);
  SmallBuffer<char, inline_points> ace_text(scratch->ace_text);
  bool bidi = false;
  for (std::size_t start = 0;;) {
    std::size_t stop = start;
    while (stop < normalized_size && normalized[stop] != '.') ++stop;
    const std::uint32_t* piece = normalized + start;
    const std::size_t length = stop - start;
    if (length == 0) return failed();
    LabelSpan label{start, length, false, 0, 0};
    if (length >= 4 && piece[0] == 'x' && piece[1] == 'n' && piece[2] == '-' &&
        piece[3] == '-') {
      ace_text.resize(length);
      for (std::size_t i = 0; i < length; ++i) {
        if (piece[i] >= 0x80) return failed();
        ace_text[i] = static_cast<char>(piece[i]);
      }
      label.was_ace = true;
      label.text_start = start;
      label.text_size = length;
      label.start = decoded.size();
      decoded.reserve(decoded.size() + length);
      try {
        label.size = punycode_decode_points(ace_text.data(), length, decoded.data() + label.start);
      } catch (const RavelinError&) {
        return failed();
      }
      decoded.resize(label.start + label.size);
    }
    // Nothing below U+0080 is R, AL or AN.
    const std::uint32_t* points = label.was_ace ? decoded.data() + label.start : piece;
    for (std::size_t i = 0; i < label.size && !bidi; ++i) {
      if (points[i] < 0x80) continue;
      bidi = (bidi_detail::bit(Tables::bidi_class(points[i])) &
              bidi_detail::right_to_left_markers) != 0;
    }
    labels.push_back(label);
    if (stop == normalized_size) break;
    start = stop + 1;
  }

  NormalizeResult result{true, std::string()};
  std::string& out = result.value;
  out.reserve(size + 8);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const LabelSpan& label = labels[k];
    const std::uint32_t* points =
        label.was_ace ? decoded.data() + label.start : normalized + label.start;
    if (!check_label_points<Tables>(points, label.size, label.was_ace, options)) return failed();
    if (bidi && !check_bidi_label<Tables>(points, label.size)) return failed();

    if (k != 0) out.push_back('.');
    const std::size_t label_start = out.size();
    bool ascii = true;
    for (std::size_t i = 0; i < label.size; ++i) {
      if (points[i] >= 0x80) {
        ascii = false;
        // Not a Unicode scalar value: no UTF-8 form, so no Punycode form.
        if ((points[i] >= 0xD800 && points[i] <= 0xDFFF) || points[i] > 0x10FFFF) {
          return failed();
        }
      }
    }
    // Appends the label's Punycode form; false when it has none.
    const auto encode = [&out, points, &label]() {
      try {
        punycode_encode_points(points, label.size, out);
        return true;
      } catch (const RavelinError&) {
        return false;
      }
    };
    if (label.was_ace) {
      // Only the exact Punycode form of its own decoded text is accepted; an
      // ASCII-only text would encode to itself, without the prefix.
      if (ascii) return failed();
      const std::uint32_t* own = normalized + label.text_start;
      if (ace_is_encoder_output(own, label.text_size)) {
        for (std::size_t i = 0; i < label.text_size; ++i) out.push_back(static_cast<char>(own[i]));
      } else {
        if (!encode() || out.size() - label_start != label.text_size) return failed();
        for (std::size_t i = 0; i < label.text_size; ++i) {
          if (static_cast<unsigned char>(out[label_start + i]) != own[i]) return failed();
        }
      }
    } else if (ascii) {
      for (std::size_t i = 0; i < label.size; ++i) out.push_back(static_cast<char>(points[i]));
    } else if (!encode()) {
      return failed();
    }
    if (options.verify_dns_length && out.size() - label_start > max_label_bytes) {
      return failed();
    }
  }
  if (options.verify_dns_length && out.size() > max_name_bytes) return failed();
  if (trailing_dot) out.push_back('.');
  return result;
}

#define RAVELIN_HOST_DETAIL_INSTANTIATE(NS, ID, TEXT)                                        \
  template NormalizeResult host_normalize_direct<NS::Tables>(const char* text, std::size_t size, \
                                                             const NormalizeOptions& options);  \
  template NormalizeResult host_normalize_general<NS::Tables>(const std::string& host,          \
                                                              const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_DETAIL_INSTANTIATE)
#undef RAVELIN_HOST_DETAIL_INSTANTIATE

}  // namespace host_detail

template <class Tables>
NormalizeResult host_normalize_with_tables(const std::string& host,
                                           const NormalizeOptions& options) {
  switch (host_detail::ascii_verdict(host.data(), host.size(), options)) {
    case host_detail::AsciiVerdict::unchanged:
      return NormalizeResult{true, host};
    case host_detail::AsciiVerdict::lowered: {
      NormalizeResult result{true, host};
      host_detail::lower_ascii(host.data(), host.size(), &result.value[0]);
      return result;
    }
    case host_detail::AsciiVerdict::other:
      break;
  }
  return host_detail::host_normalize_direct<Tables>(host.data(), host.size(), options);
}

#define RAVELIN_HOST_INSTANTIATE(NS, ID, TEXT)                \
  template NormalizeResult host_normalize_with_tables<NS::Tables>( \
      const std::string& host, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_INSTANTIATE)
#undef RAVELIN_HOST_INSTANTIATE

NormalizeResult host_normalize_one(const std::string& host, const NormalizeOptions& options) {
  return with_unicode_tables(options.version, failed(), [&](auto tables) {
    return host_normalize_with_tables<decltype(tables)>(host, options);
  });
}

}  // namespace ravelin
