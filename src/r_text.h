// The one place where library results become R strings.
#pragma once

#include <Rcpp.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/cancel.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravelin_r {

// After a call that handled a long element, hands the memory the allocator
// holds freed back to the system. glibc raises its mmap threshold (up to
// 32 MiB) whenever a large mapped block is freed; blocks below it then come
// from its heap and stay resident once freed, so a session that once
// normalised a long host would keep tens of MiB it no longer uses. Calls on
// short elements never pay for the trim.
class TrimAfterLongInput {
 public:
  TrimAfterLongInput() = default;
  TrimAfterLongInput(const TrimAfterLongInput&) = delete;
  TrimAfterLongInput& operator=(const TrimAfterLongInput&) = delete;
  ~TrimAfterLongInput() {
#if defined(__GLIBC__)
    if (long_input_) malloc_trim(0);
#endif
  }

  void saw(std::size_t bytes) noexcept { long_input_ = long_input_ || bytes > long_input_bytes; }

 private:
  // Past the allocator's initial mmap threshold a call's buffers may be large
  // blocks.
  static constexpr std::size_t long_input_bytes = std::size_t{256} << 10;
  bool long_input_ = false;
};

// Lets the user interrupt a long loop, checking after every poll_elements
// elements or poll_bytes of input, whichever comes first, so that the wait
// stays short whatever the elements cost; while it lives, the core's own long
// loops run the same check inside a long element (core/cancel.hpp).
// Rcpp::checkUserInterrupt() asks R in a top-level context, so R never
// long-jumps over C++ frames; it throws Rcpp's InterruptedException, which
// unwinds the routine (its R vectors released, its buffers and scratch leases
// given back) to the generated wrapper, which hands R the interrupt only then.
class InterruptPoll {
 public:
  InterruptPoll() : inside_elements_(&check_interrupt) {}
  InterruptPoll(const InterruptPoll&) = delete;
  InterruptPoll& operator=(const InterruptPoll&) = delete;

  // After each element, with its size in bytes.
  void after(std::size_t bytes) {
    bytes_ += bytes;
    if (++elements_ < poll_elements && bytes_ < poll_bytes) return;
    elements_ = 0;
    bytes_ = 0;
    Rcpp::checkUserInterrupt();
  }

 private:
  // The slowest elements (failing names, long hosts) cost a few
  // microseconds each or about 30 ns per byte: either limit is a few tens
  // of milliseconds of work, and a check costs about a microsecond.
  static constexpr std::size_t poll_elements = 8192;
  static constexpr std::size_t poll_bytes = std::size_t{1} << 20;

  static void check_interrupt() { Rcpp::checkUserInterrupt(); }

  const ravelin::CancelPollScope inside_elements_;
  std::size_t elements_ = 0;
  std::size_t bytes_ = 0;
};

// R cannot hold a NUL inside a string, and Rf_mkCharLenCE would long-jump out
// of C++ on one; Rcpp's own exception keeps the error inside the C++ handlers.
inline SEXP make_utf8(const char* text, std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("result too long for an R string");
  }
  if (std::memchr(text, '\0', size) != nullptr) throw Rcpp::embedded_nul_in_string();
  return Rf_mkCharLenCE(text, static_cast<int>(size), CE_UTF8);
}

inline SEXP make_utf8(const std::string& text) { return make_utf8(text.data(), text.size()); }

// Library messages and names are ASCII: created unmarked, as a string or as
// a character vector of one.
inline SEXP make_native(const char* text) { return Rf_mkChar(text); }
inline SEXP native_vector(const char* text) { return Rf_mkString(text); }

// How the session's native encoding (that of strings without a mark) is
// read. In a UTF-8 session native strings are UTF-8 already. In a Latin-1
// session every byte is a character, which R translates exactly. In any
// other session (C or POSIX above all) native strings are taken as the bytes
// they are: R would write each byte it cannot place as the text "<ff>",
// which reads as a valid name, while the core rejects what is not UTF-8.
enum class NativeEncoding { utf8, latin1, other };

// R's own view of the session, which follows Sys.setlocale(): asked once per
// call, not once per element.
inline NativeEncoding native_encoding() {
  const Rcpp::Function l10n_info("l10n_info", R_BaseEnv);
  const Rcpp::List info = l10n_info();
  if (Rcpp::as<bool>(info["UTF-8"])) return NativeEncoding::utf8;
  if (Rcpp::as<bool>(info["Latin-1"])) return NativeEncoding::latin1;
  return NativeEncoding::other;
}

// An element's text as UTF-8, read where R stores it. A string marked
// Latin-1, or native in a Latin-1 session, is translated exactly as
// enc2utf8() translates it; any other string is taken byte for byte, so that
// invalid bytes reach the core. ASCII and UTF-8 text is never copied.
class ElementText {
 public:
  ElementText(SEXP element, NativeEncoding native) {
    const cetype_t mark = Rf_getCharCE(element);
    data_ = CHAR(element);
    size_ = static_cast<std::size_t>(LENGTH(element));
    if (mark == CE_LATIN1 || (mark == CE_NATIVE && native == NativeEncoding::latin1)) {
      const void* const vmax = vmaxget();
      // ASCII comes back where it lies.
      const char* const utf8 = Rf_translateCharUTF8(element);
      if (utf8 != data_) {
        translated_.assign(utf8);
        data_ = translated_.data();
        size_ = translated_.size();
        as_stored_ = false;
      }
      vmaxset(vmax);
    }
  }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  // The text is the element's own bytes: a result with the same bytes can be
  // the element itself, when their encoding marks agree too.
  bool as_stored() const noexcept { return as_stored_; }
  bool equals(const char* text, std::size_t size) const noexcept {
    return size == size_ && std::memcmp(text, data_, size_) == 0;
  }

 private:
  const char* data_;
  std::size_t size_;
  bool as_stored_ = true;
  std::string translated_;
};

// The element itself when it already is the UTF-8 string make_utf8(text)
// would give (same bytes, and ASCII or marked UTF-8): no new string, no
// lookup in R's string cache. Otherwise make_utf8(text).
inline SEXP reuse_or_make_utf8(SEXP element, const ElementText& input, const char* text,
                               std::size_t size) {
  if (input.as_stored() && input.equals(text, size)) {
    if (Rf_getCharCE(element) == CE_UTF8) return element;
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i) ascii &= static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) return element;
  }
  return make_utf8(text, size);
}

inline SEXP reuse_or_make_utf8(SEXP element, const ElementText& input, const std::string& text) {
  return reuse_or_make_utf8(element, input, text.data(), text.size());
}

// Asks the processor for the string a few elements ahead: on a long vector
// nearly every string is a cache miss, and the routines read the bytes of
// each, which handing back strings alone would not touch. A hint only: it
// reads no memory and is harmless wherever the string lies.
inline void prefetch_element(const SEXP* strings, R_xlen_t i, R_xlen_t n) noexcept {
#if defined(__GNUC__)
  constexpr R_xlen_t ahead = 16;
  if (i + ahead < n) {
    const char* const string = reinterpret_cast<const char*>(strings[i + ahead]);
    __builtin_prefetch(string);
    __builtin_prefetch(string + 64);
  }
#else
  (void)strings;
  (void)i;
  (void)n;
#endif
}

// The loop of a routine that reads each string of a vector: calls
// visit(i, element, text) for each element that is not NA and on_na(i) for
// NA, reading text as ElementText does under the session's encoding, with a
// hint to the processor for the strings ahead, an interrupt check at bounded
// intervals, and memory handed back after long elements. The routine
// declares trim before the buffers its elements are written to, so that they
// are freed before it trims, whether the loop ends or an interrupt unwinds it.
template <class OnNa, class Visit>
void for_each_element(const Rcpp::CharacterVector& strings, TrimAfterLongInput& trim, OnNa on_na,
                      Visit visit) {
  const R_xlen_t n = strings.size();
  const NativeEncoding native = native_encoding();
  InterruptPoll poll;
  const SEXP* const elements = STRING_PTR_RO(strings);
  for (R_xlen_t i = 0; i < n; ++i) {
    prefetch_element(elements, i, n);
    SEXP element = elements[i];
    if (element == NA_STRING) {
      on_na(i);
      poll.after(0);
      continue;
    }
    const ElementText input(element, native);
    trim.saw(input.size());
    visit(i, element, input);
    poll.after(input.size());
  }
}

}  // namespace ravelin_r
