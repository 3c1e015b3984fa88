#include "host/normalize.hpp"

#include <cstddef>
#include <cstdint>

#include "core/limits.hpp"
#include "core/scratch.hpp"
#include "core/utf8.hpp"
#include "host/bidi.hpp"
#include "host/label_checks.hpp"
#include "host/labels.hpp"
#include "host/mapping.hpp"
#include "host/output.hpp"
#include "host/small_buffer.hpp"
#include "unicode/nfc.hpp"

namespace ravelin {

namespace {

NormalizeResult failed() { return NormalizeResult{false, std::string()}; }

// What a long host spills into, kept per thread between calls: the mapped
// code points, and the composed text with its ordering scratch for hosts not
// already in NFC.
struct HostScratch {
  ScratchBlock<std::uint32_t> mapped;
  ScratchBlock<std::uint32_t> composed;
  ScratchBlock<std::uint32_t> order;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::host_normalize;

  std::size_t bytes_held() const noexcept {
    return mapped.bytes_held() + composed.bytes_held() + order.bytes_held();
  }
};

}  // namespace

// Every rejection gives the same failed result whichever step finds it, so
// the order in which the steps meet a failure does not matter.
template <class Tables>
NormalizeResult host_normalize_pipeline(const char* text, std::size_t size,
                                        const NormalizeOptions& options) {
  if (size == 0) return failed();
  // Only a literal '.' at the very end marks the root (U+3002 and its kin
  // there leave an empty last label). A '.' byte is always a whole code
  // point, so the test reads bytes; malformed UTF-8 anywhere fails in mapping.
  bool trailing_dot = false;
  std::size_t end = size;
  if (text[size - 1] == '.') {
    if (size == 1 || text[size - 2] == '.') return failed();
    trailing_dot = true;
    end = size - 1;
  }

  const ScratchLease<HostScratch> scratch;
  PointBuffer mapped(scratch->mapped);
  if (!map_host<Tables>(text, end, options.use_std3_ascii_rules, mapped)) return failed();

  const std::uint32_t* normalized = mapped.data();
  std::size_t normalized_size = mapped.size();
  if (!nfc_quick_yes<Tables>(normalized, normalized_size)) {
    normalized_size =
        nfc_into<Tables>(normalized, normalized_size, scratch->composed, scratch->order);
    normalized = scratch->composed.data.get();
  }

  // Each label is checked and written as soon as it is split, so no record
  // of the labels is kept. Whether the bidi rule applies depends on the
  // whole host: labels from the first one holding right-to-left text on are
  // held to it at once, and the labels before it afterwards.
  AceLabelBuffer ace_label;
  NormalizeResult result{true, std::string()};
  std::string& out = result.value;
  out.reserve(size + 8);
  bool bidi = false;
  std::size_t bidi_from = 0;
  HostLabel label;
  for (std::size_t start = 0;;) {
    const std::size_t stop = label_end(normalized, start, normalized_size);
    if (!read_label(normalized + start, stop - start, ace_label, label)) return failed();
    if (!label_is_valid<Tables>(label.points, label.size, label.was_ace, options)) {
      return failed();
    }
    if (!bidi && has_right_to_left<Tables>(label.points, label.size)) {
      bidi = true;
      bidi_from = start;
    }
    if (bidi && !check_bidi_label<Tables>(label.points, label.size)) return failed();

    if (start != 0) out.push_back('.');
    const std::size_t label_start = out.size();
    if (!append_label_output(label, out)) return failed();
    if (options.verify_dns_length && out.size() - label_start > max_dns_label_bytes) {
      return failed();
    }
    if (stop == normalized_size) break;
    start = stop + 1;
  }
  if (options.verify_dns_length && out.size() > max_dns_name_bytes) return failed();

  // The labels before the first right-to-left one are read again; they
  // passed every other check, so they all split and decode.
  for (std::size_t start = 0; bidi && start < bidi_from;) {
    const std::size_t stop = label_end(normalized, start, normalized_size);
    if (!read_label(normalized + start, stop - start, ace_label, label) ||
        !check_bidi_label<Tables>(label.points, label.size)) {
      return failed();
    }
    start = stop + 1;
  }

  if (trailing_dot) out.push_back('.');
  return result;
}

template <class Tables>
NormalizeResult host_normalize_with_tables(const char* text, std::size_t size,
                                           const NormalizeOptions& options) {
  switch (ascii_host_verdict(text, size, ascii_host_rules(options))) {
    case AsciiHostVerdict::unchanged:
      return NormalizeResult{true, std::string(text, size)};
    case AsciiHostVerdict::lowered: {
      NormalizeResult result{true, std::string(size, '\0')};
      lower_ascii(text, size, &result.value[0]);
      return result;
    }
    case AsciiHostVerdict::other:
      break;
  }
  return host_normalize_pipeline<Tables>(text, size, options);
}

#define RAVELIN_HOST_INSTANTIATE(NS, ID, TEXT)                            \
  template NormalizeResult host_normalize_with_tables<NS::Tables>(        \
      const char* text, std::size_t size, const NormalizeOptions& options); \
  template NormalizeResult host_normalize_pipeline<NS::Tables>(           \
      const char* text, std::size_t size, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_INSTANTIATE)
#undef RAVELIN_HOST_INSTANTIATE

NormalizeResult host_normalize_one(const char* text, std::size_t size,
                                   const NormalizeOptions& options) {
  return with_unicode_tables(options.version, failed(), [&](auto tables) {
    return host_normalize_with_tables<decltype(tables)>(text, size, options);
  });
}

}  // namespace ravelin

namespace ravelin {

// Placeholders until the pipeline writes the Unicode form and its reasons.
NormalizeResult host_to_unicode_one(const char* text, std::size_t size,
                                    const NormalizeOptions& options) {
  return NormalizeResult{false, std::string()};
}

HostForms host_check_one(const char* text, std::size_t size, const NormalizeOptions& options) {
  NormalizeResult ascii = host_normalize_one(text, size, options);
  HostForms forms{ascii.ok, std::move(ascii.value), std::string(), ascii.error, ascii.error_label};
  return forms;
}

}  // namespace ravelin
