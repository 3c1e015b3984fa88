#' Validate domain names label by label
#'
#' Checks each domain name against structural label rules and, with
#' `strict = TRUE`, the DNS rules for host names, without converting it, and
#' reports why a name fails with a message and a stable error code that can
#' be filtered on.
#'
#' A name is split at full stops; one trailing full stop is allowed. The rules,
#' in the order they are checked:
#' \itemize{
#'   \item always: the name is not empty and has no empty label; no label is
#'     longer than 1024 bytes; `xn--` labels decode as Punycode; non-ASCII
#'     labels are valid UTF-8;
#'   \item with `strict = TRUE`: the whole name has at most 253 bytes and each
#'     ASCII label at most 63; no label starts or ends with a hyphen; ASCII
#'     characters are letters, digits and hyphens only; an `xn--` label is
#'     exactly the Punycode form of its decoded text; the ASCII form of a
#'     non-ASCII label has at most 63 bytes after its `xn--` prefix.
#' }
#' Validation neither lower-cases nor maps: use [host_normalize()] for that.
#'
#' These rules are structural, by design: they look at the bytes and at the
#' Punycode, not at which characters a label holds. The IDNA rules that
#' browsers apply (characters that host names may not hold, NFC, combining
#' marks, joiners, right-to-left text) are not checked, so
#' `"a\u0085b.com"` (a control character), `"\u0301a.com"` (a label that
#' begins with a combining mark) and `"xn--a.com"` (which decodes to the
#' control character U+0080) are all valid here. [host_check()] applies the
#' IDNA rules and says which one a host breaks.
#'
#' @section Codes beside those of host_check():
#' `validate_domain()` and [host_check()] name one failure in two
#' vocabularies, since their rules differ. Where a failure of one has a
#' counterpart in the other, the table gives it:
#'
#' | `validate_domain()` | [host_check()] |
#' |---|---|
#' | `domain_na` | a row of `NA` |
#' | `domain_empty` | `empty_label` |
#' | `domain_empty_label` | `empty_label` |
#' | `domain_too_long` | `name_too_long` (1) |
#' | `domain_label_too_long` | `label_too_long` (1) |
#' | `encoded_label_too_long` | `label_too_long` (1) |
#' | `label_length_limit` | `label_too_long` (1) |
#' | `domain_label_hyphen` | `hyphen_start_end` (2) |
#' | `ascii_domain_characters` | `std3_disallowed` (3) |
#' | `invalid_punycode_label` | `invalid_punycode` (4) |
#' | `invalid_punycode_digit` | `invalid_punycode` |
#' | `invalid_basic_code_point` | `invalid_punycode` |
#' | `truncated_punycode_input` | `invalid_punycode` |
#' | `punycode_overflow` | `invalid_punycode` |
#' | `decoded_code_point_out_of_range` | `invalid_punycode` |
#' | `invalid_utf8_sequence` | `invalid_utf8` |
#' | `truncated_utf8_sequence` | `invalid_utf8` |
#' | `invalid_utf8_continuation` | `invalid_utf8` |
#' | `overlong_utf8_sequence` | `invalid_utf8` |
#' | `invalid_utf8_code_point` | `invalid_utf8` |
#' | none: valid (5) | `disallowed`, `not_nfc`, `hyphen_3_4`, `xn_prefix` |
#' | none: valid (5) | `leading_combining_mark`, `joiner_context`, `bidi_rule` |
#'
#' \enumerate{
#'   \item Only with `verify_dns_length = TRUE`, and counted in the ASCII form.
#'   \item Only with `check_hyphens = TRUE`. An `xn--` label that decodes to
#'     ASCII (`xn--abc-`) is `invalid_punycode` there.
#'   \item Only with `use_std3_ascii_rules = TRUE`. Without it, what browsers
#'     refuse in a host (a space, `/`, `:`, ...) is `forbidden_code_point`
#'     (with `url_rules = TRUE`) and the rest, such as `_`, is valid.
#'   \item Punycode in upper case (`xn--bcher-KVA`) is valid there: it is
#'     lowered first.
#'   \item The IDNA rules, which `validate_domain()` does not apply.
#' }
#' `unknown_error` stands for a failure outside the rules, such as memory
#' running out.
#'
#' @param domains A character vector of domain names. Factors are converted
#'   to character, a vector of `NA` alone (logical) counts as missing names,
#'   and a matrix or array is read as the vector of its elements. Strings are
#'   read as described for `hosts` in [host_normalize()].
#' @param strict Apply the DNS rules as well as the structural ones (the
#'   default). With `FALSE`, names such as `a_b.example` and `-a.example`
#'   pass.
#' @return A data frame with one row per element of `domains` and the columns
#'   \describe{
#'     \item{domain}{the input, with its names;}
#'     \item{valid}{`TRUE` or `FALSE`, never `NA`;}
#'     \item{error}{the reason a name fails, `NA` where valid;}
#'     \item{error_code}{a stable code for the reason, such as
#'       `"domain_label_hyphen"` or `"invalid_punycode_label"`; `NA` where
#'       valid. A missing input gives `"domain_na"`.}
#'   }
#' @seealso [host_check()] for the IDNA rules.
#' @export
#' @examples
#' validate_domain(c("example.com", "-bad.example", "a_b.example", "xn--bcher-KVA.de", "", NA))
#' validate_domain("a_b.example", strict = FALSE)
#'
#' # Structural rules only: host_check() rejects these three
#' hosts <- c("a\u0085b.com", "\u0301a.com", "xn--a.com")
#' validate_domain(hosts)$valid
#' host_check(hosts)$error_code
validate_domain <- function(domains, strict = TRUE) {
  domains <- as_utf8_text(domains, "domains")
  check_flag(strict, "strict")
  res <- validate_domain_cpp(domains, strict)
  # Each entry holds one text or none; unlist() takes them all in one call
  # where vapply() would call R once per name.
  first_or_na <- function(x) {
    out <- rep(NA_character_, length(x))
    has <- lengths(x) > 0L
    out[has] <- unlist(x[has], use.names = FALSE)
    out
  }
  new_data_frame(list(
    domain = domains,
    valid = res$valid,
    error = first_or_na(res$errors),
    error_code = first_or_na(res$error_codes)
  ))
}
