// The one place where library results become R strings.
#pragma once

#include <Rcpp.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ravelin_r {

// R cannot hold a NUL inside a string, and Rf_mkCharLenCE would long-jump out
// of C++ on one; Rcpp's own exception keeps the error inside the C++ handlers.
inline SEXP make_utf8(const std::string& text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("result too long for an R string");
  }
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
    throw Rcpp::embedded_nul_in_string();
  }
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

// Library messages and names are ASCII: created unmarked.
inline SEXP native_vector(const char* text) { return Rf_mkString(text); }

// The bytes R stores for an element, handed over as UTF-8 without re-encoding.
inline std::string element_bytes(SEXP element) {
  return std::string(CHAR(element), static_cast<std::size_t>(LENGTH(element)));
}

}  // namespace ravelin_r
