#' Encode and decode domain names with Punycode
#'
#' `puny_encode()` converts each domain name to its ASCII-compatible form:
#' every label holding non-ASCII characters becomes `xn--` followed by its
#' Punycode (RFC 3492) form, and ASCII labels are kept as they are.
#' `puny_decode()` does the reverse for labels that start with `xn--`.
#' Neither function lower-cases, maps or normalises: for the full processing
#' that browsers apply to a host (case mapping, NFC, IDNA rules), use
#' [host_normalize()].
#'
#' `puny_decode()` is the raw codec: it decodes whatever Punycode it is given
#' and checks nothing of what comes out, so `"xn--abc-.com"` shows as
#' `"abc.com"` and an `xn--` label can decode to look-alike punctuation or
#' control characters. To show a host to people, use [host_to_unicode()],
#' which decodes only what [host_normalize()] accepts.
#'
#' Input that looks like a URL (it contains `/`, `?`, `#` or `@`, or starts
#' with a scheme or ends with a port, as in `https:` or `example.com:8080`) is
#' refused: extract the host first. So is a name whose `xn--` form would look
#' like one, such as `"bücher.de:8080"` (`"xn--bcher-kva.de:8080"`) or
#' `"ü:b"` (`"xn--:b-wka"`), in both directions, so that neither function
#' refuses as a URL what the other writes.
#'
#' Neither function checks the DNS lengths, with or without `strict`: a label
#' may be longer than 63 bytes and a name longer than 253 (only labels of
#' more than 1024 bytes are refused). [validate_domain()] checks them, and
#' [host_normalize()] with `verify_dns_length = TRUE`.
#'
#' @param domains A character vector of domain names. Factors are converted
#'   to character, a vector of `NA` alone (logical) counts as missing names,
#'   and a matrix or array is read as the vector of its elements. Strings are
#'   read as described for `hosts` in [host_normalize()].
#' @param strict If `FALSE` (the default), a name that cannot be converted
#'   gives `NA`. If `TRUE`, labels must also follow the DNS letter, digit and
#'   hyphen rules (but not its length limits) and `xn--` labels must be in
#'   canonical form, and the first failing name stops with an error of class
#'   `ravelin_error`. Its message
#'   starts with "Error encoding domain" (or "Error decoding domain"), names
#'   the failing element by its index and its text (cut to 60 characters),
#'   and ends with the reason; its fields `index` (the element's position)
#'   and `code` (a stable code such as `"truncated_punycode_input"`, as in
#'   [validate_domain()]) can be read with [tryCatch()].
#' @return A character vector of the same length as `domains`, with its names,
#'   marked as UTF-8 where it holds non-ASCII text. `NA` stays `NA`.
#' @seealso [validate_domain()] to learn why a name fails; [host_to_unicode()]
#'   for the readable form of a host.
#' @export
#' @examples
#' puny_encode(c("bücher.de", "example.com", "日本語.jp", NA))
#' puny_decode(c("xn--bcher-kva.de", "xn--wgv71a119e.jp"))
#'
#' # A failure gives NA, or an error with strict = TRUE
#' puny_encode(c("ok.example", "https://bücher.de/path"))
#' try(puny_encode("https://bücher.de/path", strict = TRUE))
#'
#' # Which element failed, and why
#' failure <- tryCatch(puny_decode(c("xn--bcher-kva.de", "xn--9"), strict = TRUE),
#'                     ravelin_error = function(e) e)
#' failure$index
#' failure$code
puny_encode <- function(domains, strict = FALSE) {
  domains <- as_utf8_text(domains, "domains")
  check_flag(strict, "strict")
  res <- puny_encode_or_failure_cpp(domains, strict)
  failure <- attr(res, "failure", exact = TRUE)
  if (!is.null(failure)) stop_element_failure(failure, domains, "encoding", sys.call())
  keep_names(res, domains)
}

#' @rdname puny_encode
#' @export
puny_decode <- function(domains, strict = FALSE) {
  domains <- as_utf8_text(domains, "domains")
  check_flag(strict, "strict")
  res <- puny_decode_or_failure_cpp(domains, strict)
  failure <- attr(res, "failure", exact = TRUE)
  if (!is.null(failure)) stop_element_failure(failure, domains, "decoding", sys.call())
  keep_names(res, domains)
}
