#' Validate domain names label by label
#'
#' Checks each domain name against the DNS and IDNA label rules without
#' converting it, and reports why a name fails with a message and a stable
#' error code that can be filtered on.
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
#' @export
#' @examples
#' validate_domain(c("example.com", "-bad.example", "a_b.example", "xn--bcher-KVA.de", "", NA))
#' validate_domain("a_b.example", strict = FALSE)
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
