#' Normalise host names as browsers do (UTS #46)
#'
#' Brings each host name into the ASCII form that a browser sends to DNS:
#' characters are mapped through the IDNA mapping table of the chosen Unicode
#' version (upper case to lower case, full-width forms to ASCII, ignorable
#' characters dropped, `。` to `.`), normalised to NFC, checked label by label,
#' and labels with non-ASCII characters are written as `xn--` Punycode.
#' Labels that arrive as `xn--` are decoded and checked too, and must be the
#' exact Punycode form of their text. Processing is nontransitional: `ß`, `ς`
#' and the zero-width joiners are kept, not replaced.
#'
#' Two rules always apply: the joiner rules (a zero-width joiner or non-joiner
#' only in the contexts that need it) and, for a host holding right-to-left
#' text, the bidi rule on every label. A host that breaks any rule gives `NA`;
#' use [validate_domain()] for reasons.
#'
#' The three flags default to what browsers use when they parse a URL's host
#' (all off). Turning them on makes processing stricter:
#' \describe{
#'   \item{`check_hyphens`}{rejects labels that start or end with a hyphen or
#'     have hyphens in both the third and fourth positions: `-a.example` and
#'     `ab--c.example` give `NA`. It rejects real hosts such as
#'     `-foo.blogspot.com` and `r3---sn-abc.example.net`.}
#'   \item{`use_std3_ascii_rules`}{limits ASCII to letters, digits and
#'     hyphens: `a_b.example` and `a b.example` give `NA`. Underscores are
#'     common in real names (`_dmarc.example.com`, service records). With it
#'     off (the default), every ASCII character is kept as it is, spaces and
#'     control characters included: `"a b.com"` stays `"a b.com"`.}
#'   \item{`verify_dns_length`}{rejects labels over 63 bytes and names over
#'     253 bytes, counted in the ASCII result: a host with a 64-letter label
#'     gives `NA`.}
#' }
#'
#' @param hosts A character vector of host names (without scheme, port or
#'   path). Factors are converted to character; strings in any declared
#'   encoding are translated to UTF-8.
#' @param unicode_version The Unicode version whose data is used, one of
#'   `unicode_versions()$version`; by default the newest.
#' @param check_hyphens,use_std3_ascii_rules,verify_dns_length `TRUE` or
#'   `FALSE`; see Details.
#' @return A character vector of the same length as `hosts`, with its names:
#'   the normalised ASCII host, or `NA` where `hosts` is `NA` or the host is
#'   rejected. An unsupported `unicode_version` is an error.
#' @export
#' @examples
#' host_normalize(c("Bücher.DE", "faß.de", "xn--bcher-kva.de", "EXAMPLE.com.", NA))
#'
#' # Rejected hosts become NA
#' host_normalize(c("a..b", "xn--abc-", "exa\u2488mple.com"))
#'
#' # The flags
#' host_normalize(c("ab--c.example", "a_b.example"))
#' host_normalize(c("ab--c.example", "a_b.example"),
#'                check_hyphens = TRUE, use_std3_ascii_rules = TRUE)
#'
#' # A character that is new in Unicode 17.0.0
#' host_normalize("\u0c5c.example", unicode_version = "16.0.0")
#' host_normalize("\u0c5c.example", unicode_version = "17.0.0")
host_normalize <- function(hosts,
                           unicode_version = normalization_unicode_version(),
                           check_hyphens = FALSE,
                           use_std3_ascii_rules = FALSE,
                           verify_dns_length = FALSE) {
  hosts <- as_utf8_text(hosts, "hosts", in_routine = TRUE)
  check_unicode_version(unicode_version, "unicode_version")
  check_flag(check_hyphens, "check_hyphens")
  check_flag(use_std3_ascii_rules, "use_std3_ascii_rules")
  check_flag(verify_dns_length, "verify_dns_length")
  host_normalize_cpp(hosts, unicode_version, check_hyphens, use_std3_ascii_rules,
                     verify_dns_length)
}
