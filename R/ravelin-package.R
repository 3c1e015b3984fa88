#' ravelin: internationalised domain names for R
#'
#' ravelin processes internationalised domain names in bulk, with its own
#' compiled Unicode data:
#' \itemize{
#'   \item [host_normalize()]: the host normalisation that browsers apply
#'     (UTS #46 mapping, NFC, hyphen, STD3, joiner and bidi rules), giving the
#'     ASCII form of each host, under any of the built-in Unicode versions
#'     that [unicode_versions()] lists;
#'     [host_to_unicode()] the readable form, [host_check()] both forms or
#'     the reason a host is rejected, and [url_host()] the host of a URL;
#'   \item [host_skeleton()] and `host_to_unicode(safe = TRUE)`: hosts that
#'     look alike (UTS #39 skeletons), and a readable form that does not
#'     mislead;
#'   \item [puny_encode()] and [puny_decode()]: whole domain names to and from
#'     their `xn--` Punycode form;
#'   \item [validate_domain()]: label-by-label validation with a message and a
#'     stable error code for each failure;
#'   \item [registrable_domain()], [public_suffix()] and [host_parts()]: the
#'     site of each host and its parts, from the Public Suffix List, built in
#'     ([suffix_list_info()] says which) or read by [suffix_list()];
#'   \item [unicode_versions()], [normalization_unicode_version()],
#'     [backend_info()] and [compare_backends()]: what is built in.
#' }
#' Every function takes a character vector, processes each element on its
#' own, keeps names, turns `NA` into `NA`, and returns strings marked as UTF-8
#' where they hold non-ASCII text.
#'
#' The Unicode data tables are derived from the Unicode Character Database,
#' the IDNA mapping table and the UTS #39 security data, copyright Unicode,
#' Inc., under the Unicode licence:
#' see the file `COPYRIGHTS` installed with the package. The built-in suffix
#' list is derived from the Public Suffix List, under the Mozilla Public
#' License 2.0, whose text that file holds too.
#'
#' @keywords internal
#' @useDynLib ravelin, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
