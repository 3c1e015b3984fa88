// Validity checks on one label of a host: NFC form of decoded "xn--" labels,
// no leading combining mark, the hyphen rules (or, without them, no decoded
// label beginning with "xn--"), the status of decoded code points, the STD3
// rules (on ASCII, and on the code points of a STD3 status that mapping
// kept) and the joiner (CONTEXTJ) rules of U+200C and U+200D. A label that
// fails gets the reason of the first check it fails, in the order below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/ascii.hpp"
#include "core/cancel.hpp"
#include "core/utf8.hpp"
#include "host/host_error.hpp"
#include "host/options.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

namespace ravelin {

constexpr std::uint32_t zero_width_non_joiner = 0x200C;
constexpr std::uint32_t zero_width_joiner = 0x200D;

// A joiner passes after a virama; otherwise U+200D fails, and U+200C needs
// (L|D) T* before it and T* (R|D) after it in joining types. Every context
// walk stops at the first non-transparent code point, and joiners themselves
// are not transparent, so the walks stay linear in the label's length.
template <class Tables, class Points>
bool check_joiners(const Points& c, std::size_t n) {
  if (n == 0) return true;
  if (c[0] == zero_width_non_joiner || c[0] == zero_width_joiner) return false;
  // A letter between two non-joiners is the right context of one and the
  // left context of the next: the last answer is kept, since each lookup is
  // a search over ranges.
  std::uint64_t last_cp = ~std::uint64_t{0};  // no code point
  JoiningType last_type{};
  const auto joining_type = [&last_cp, &last_type](std::uint32_t cp) noexcept {
    if (cp != last_cp) {
      last_cp = cp;
      last_type = Tables::joining_type(cp);
    }
    return last_type;
  };
  return !any_in_polled_chunks(1, n, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (c[i] != zero_width_non_joiner && c[i] != zero_width_joiner) continue;
      if (Tables::combining_class(c[i - 1]) == 9) continue;
      if (c[i] == zero_width_joiner) return true;

      bool left = false;
      for (std::size_t j = i; j-- > 0;) {
        const JoiningType type = joining_type(c[j]);
        if (type == JoiningType::Transparent) continue;
        left = type == JoiningType::Dual_Joining || type == JoiningType::Left_Joining;
        break;
      }
      if (!left) return true;

      bool right = false;
      for (std::size_t j = i + 1; j < n; ++j) {
        const JoiningType type = joining_type(c[j]);
        if (type == JoiningType::Transparent) continue;
        right = type == JoiningType::Dual_Joining || type == JoiningType::Right_Joining;
        break;
      }
      if (!right) return true;
    }
    return false;
  });
}

// Whether a decoded label's code points c[0, n) are in NFC. Decoded labels
// are held as pointers; the copy for the other kind only keeps the template
// whole.
template <class Tables, class Points>
bool decoded_label_is_nfc(const Points& c, std::size_t n) {
  if constexpr (std::is_pointer_v<Points>) {
    if (nfc_quick_yes<Tables>(c, n)) return true;
    const CodePoints points(c, c + n);
    return nfc<Tables>(points) == points;
  } else {
    CodePoints points(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = c[i];
    return nfc<Tables>(points) == points;
  }
}

// The STD3 rule on a label's ASCII: only a-z, digits and '-'.
inline bool std3_ascii_ok(std::uint32_t cp) noexcept {
  return cp > 0x7F || is_ascii_lower(cp) || is_ascii_digit(cp) || cp == '-';
}

// Whether cp has one of the STD3 statuses, which mapping keeps under the
// STD3 rules for the label checks to refuse once NFC has run.
template <class Tables>
bool has_std3_status(std::uint32_t cp) noexcept {
  const std::uint32_t* mapping = nullptr;
  std::uint32_t length = 0;
  const IdnaStatus status = Tables::idna_lookup(cp, mapping, length);
  return status == IdnaStatus::disallowed_STD3_valid ||
         status == IdnaStatus::disallowed_STD3_mapped;
}

// Whether c[0, n) holds a code point above U+007F of a STD3 status. Only a
// host that holds one asks, so it is kept out of the checks' loop.
template <class Tables, class Points>
[[gnu::cold]] bool holds_std3_status(const Points& c, std::size_t n) {
  return any_in_polled_chunks(0, n, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (c[i] > 0x7F && has_std3_status<Tables>(c[i])) return true;
    }
    return false;
  });
}

// The checks on a label's code points c[0, n); was_ace tells a label decoded
// from "xn--" form, whose code points mapping and NFC have not seen.
// HostError::none passes the label.
template <class Tables, class Points>
HostError label_is_valid(const Points& c, std::size_t n, bool was_ace,
                         const NormalizeOptions& options) {
  if (n == 0) return HostError::empty_label;

  // Labels that did not arrive as "xn--" were normalised with the whole host.
  if (was_ace && !decoded_label_is_nfc<Tables>(c, n)) return HostError::not_nfc;

  if (Tables::is_combining_mark(c[0])) return HostError::leading_combining_mark;

  if (options.check_hyphens) {
    if (c[0] == '-' || c[n - 1] == '-') return HostError::hyphen_start_end;
    if (n >= 4 && c[2] == '-' && c[3] == '-') return HostError::hyphen_3_4;
  } else if (was_ace && n >= 4 && c[0] == 'x' && c[1] == 'n' && c[2] == '-' && c[3] == '-') {
    // A label decoded to "xn--..." would be decoded again by the next
    // reader, and read as something else.
    return HostError::xn_prefix;
  }

  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t cp = c[i];
    if (cp > 0x7F) {
      // Mapping judged the code points of the other labels, but kept those
      // of a STD3 status under the STD3 rules.
      if (!was_ace) {
        if (options.use_std3_ascii_rules && has_std3_status<Tables>(cp)) {
          return HostError::std3_disallowed;
        }
        continue;
      }
      const std::uint32_t* mapping = nullptr;
      std::uint32_t length = 0;
      const IdnaStatus status = Tables::idna_lookup(cp, mapping, length);
      if (status != IdnaStatus::valid && status != IdnaStatus::deviation) {
        return HostError::disallowed;
      }
    } else if (options.use_std3_ascii_rules &&
               !(is_ascii_lower(cp) || is_ascii_digit(cp) || cp == '-')) {
      // Only a-z, digits and '-': a decoded label can still hold capitals.
      return HostError::std3_disallowed;
    } else if (options.url_rules && is_forbidden_domain_code_point(cp)) {
      // Mapping judged the others; a decoded label can hold any ASCII.
      return HostError::forbidden_code_point;
    }
  }

  return check_joiners<Tables>(c, n) ? HostError::none : HostError::joiner_context;
}

// label_is_valid with the checks that no code point asks for left out.
// flags holds the IdnaFlag bits of the host's mapped code points; for a label
// decoded from "xn--" form, whose code points mapping has not seen, they are
// replaced by the label's own. The answer is label_is_valid's: a decoded
// label with a code point that is not valid is handed to it whole, since
// then the order of its checks decides the reason.
// A decoded label is read once for all its code points' statuses; utf8, when
// not null, takes its UTF-8 form in the same pass (4 bytes a code point at
// most), its length in utf8_size, for a caller that writes the Unicode form.
template <class Tables, class Points>
HostError label_is_valid_flagged(const Points& c, std::size_t n, bool was_ace,
                                 const NormalizeOptions& options, std::uint8_t& flags,
                                 char* utf8 = nullptr, std::size_t* utf8_size = nullptr) {
  if (n == 0) return HostError::empty_label;
  // A decoded label is at most max_label_bytes code points, read as a
  // pointer; a label read through ranks never is one.
  if (was_ace) {
    std::uint8_t own = 0;
    char* at = utf8;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t cp = c[i];
      // The decoder gives only scalar values.
      if (utf8 != nullptr) at += encode_utf8_point(cp, at);
      if (cp > 0x7F) {
        const std::uint32_t* mapping = nullptr;
        std::uint32_t length = 0;
        std::uint8_t cp_flags = 0;
        const IdnaStatus status = Tables::idna_lookup(cp, mapping, length, cp_flags);
        if (status != IdnaStatus::valid && status != IdnaStatus::deviation) {
          return label_is_valid<Tables>(c, n, was_ace, options);
        }
        // A valid code point is written as itself: these are its own flags.
        own |= cp_flags;
      } else if ((options.use_std3_ascii_rules && !is_ascii_lower(cp) && !is_ascii_digit(cp) &&
                  cp != '-') ||
                 (options.url_rules && is_forbidden_domain_code_point(cp))) {
        return label_is_valid<Tables>(c, n, was_ace, options);
      }
    }
    flags = own;
    if (utf8 != nullptr) *utf8_size = static_cast<std::size_t>(at - utf8);
    if ((own & IdnaFlag::nfc_check) != 0 && !decoded_label_is_nfc<Tables>(c, n)) {
      return HostError::not_nfc;
    }
  }

  if ((flags & IdnaFlag::combining_mark) != 0 && Tables::is_combining_mark(c[0])) {
    return HostError::leading_combining_mark;
  }

  if (options.check_hyphens) {
    if (c[0] == '-' || c[n - 1] == '-') return HostError::hyphen_start_end;
    if (n >= 4 && c[2] == '-' && c[3] == '-') return HostError::hyphen_3_4;
  } else if (was_ace && n >= 4 && c[0] == 'x' && c[1] == 'n' && c[2] == '-' && c[3] == '-') {
    return HostError::xn_prefix;
  }

  // Mapping judged the code points of a label that did not arrive as "xn--";
  // the STD3 rule still reads its ASCII, where a decoded label has passed
  // it, and the code points of a STD3 status that mapping kept (either gives
  // the same reason, so they are looked for one after the other).
  if (!was_ace && options.use_std3_ascii_rules) {
    if (any_in_polled_chunks(0, n, [&](std::size_t from, std::size_t to) {
          for (std::size_t i = from; i < to; ++i) {
            if (!std3_ascii_ok(c[i])) return true;
          }
          return false;
        })) {
      return HostError::std3_disallowed;
    }
    if ((flags & IdnaFlag::std3_status) != 0 && holds_std3_status<Tables>(c, n)) {
      return HostError::std3_disallowed;
    }
  }

  if ((flags & IdnaFlag::joiner) == 0) return HostError::none;
  return check_joiners<Tables>(c, n) ? HostError::none : HostError::joiner_context;
}

}  // namespace ravelin
