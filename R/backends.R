#' Label backends
#'
#' Domain names are converted label by label through a backend. ravelin
#' carries its own RFC 3492 codec, the backend named `"fallback"`, and uses it
#' everywhere; no libidn2 backend is built, so results never depend on the
#' system's libraries. `backend_info()` reports this, and `compare_backends()`
#' runs the same conversion through every backend side by side.
#'
#' @return `backend_info()` returns a list with `automatic`, the name of the
#'   backend in use, and `has_libidn2`, whether a libidn2 backend is available
#'   (`FALSE`).
#' @export
#' @examples
#' backend_info()
#' compare_backends(c("bücher.de", "-bad.de", NA))
backend_info <- function() {
  backend_info_cpp()
}

#' @rdname backend_info
#' @param domains A character vector of domain names, read as in
#'   [puny_encode()].
#' @param mode `"encode_domain"` or `"decode_domain"`.
#' @param strict Apply the strict label rules, as in [puny_encode()].
#' @return `compare_backends()` returns a data frame with one row per element
#'   of `domains` and the columns `domain`, `fallback` (the result of the
#'   built-in backend) and `libidn2` (the result of the libidn2 backend, `NA`
#'   when it is not available). A failure is written as `"__ERROR__: "`
#'   followed by its message instead of stopping. The attribute
#'   `"libidn2_available"` tells whether the libidn2 column was computed.
#' @export
compare_backends <- function(domains, mode = c("encode_domain", "decode_domain"),
                             strict = FALSE) {
  domains <- as_utf8_text(domains, "domains")
  mode <- match.arg(mode)
  check_flag(strict, "strict")
  res <- compare_backends_cpp(domains, mode, strict)
  out <- new_data_frame(list(domain = domains, fallback = res$fallback, libidn2 = res$libidn2))
  attr(out, "libidn2_available") <- res$available
  out
}
