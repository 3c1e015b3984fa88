// The routines that take URLs, registered after those of routines.cpp.
#include <Rcpp.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "host/url_host.hpp"
#include "r_text.h"

namespace {

// A host is handed back as a UTF-8 string, and R must not be given bytes
// marked UTF-8 that are not. Tells too whether the text is ASCII, which R
// holds unmarked.
bool valid_utf8(std::string_view text, bool& ascii) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    ascii = false;
    std::uint32_t value;
    ravelin::ErrorCode error;
    if (!ravelin::decode_utf8_sequence(text.data(), text.size(), pos, value, error)) return false;
  }
  return true;
}

}  // namespace

// The host of each URL as written: NA where the URL is NA, has no host or
// its host is not valid UTF-8; the element itself where the host is all of
// it; names kept.
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector url_host_cpp(Rcpp::CharacterVector urls) {
  Rcpp::CharacterVector result(urls.size());
  ravelin_r::TrimAfterLongInput trim;
  ravelin_r::for_each_element(
      urls, trim, [&](R_xlen_t i) { SET_STRING_ELT(result, i, NA_STRING); },
      [&](R_xlen_t i, SEXP element, const ravelin_r::ElementText& input) {
        const std::optional<std::string_view> host =
            ravelin::url_host(std::string_view(input.data(), input.size()));
        bool ascii = true;
        SEXP value = NA_STRING;
        if (host && valid_utf8(*host, ascii)) {
          // A bare host is its own result: no new string, no search of R's
          // string cache.
          const bool whole = input.as_stored() && host->size() == input.size();
          value = whole && (ascii || Rf_getCharCE(element) == CE_UTF8)
                      ? element
                      : ravelin_r::make_utf8(host->data(), host->size());
        }
        SET_STRING_ELT(result, i, value);
      });
  SEXP names = Rf_getAttrib(urls, R_NamesSymbol);
  if (names != R_NilValue) Rf_setAttrib(result, R_NamesSymbol, names);
  return result;
}
