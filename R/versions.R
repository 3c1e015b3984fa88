#' Unicode versions built into ravelin
#'
#' The character data of every supported Unicode version is generated from the
#' published Unicode data files when the package is built and compiled in, so
#' results never depend on the system's libraries. `unicode_versions()` lists
#' the versions, and `normalization_unicode_version()` gives the one that
#' [host_normalize()] uses unless told otherwise.
#'
#' @return `unicode_versions()` returns a data frame with one row per built-in
#'   version, oldest first, and the columns
#'   \describe{
#'     \item{version}{the version text accepted by `host_normalize()`'s
#'       `unicode_version` argument;}
#'     \item{reported}{the version that the compiled tables of that version
#'       declare (always equal to `version` in a correct build);}
#'     \item{default}{`TRUE` for the version used by default.}
#'   }
#'   `normalization_unicode_version()` returns the default version as a single
#'   string.
#' @export
#' @examples
#' unicode_versions()
#' normalization_unicode_version()
unicode_versions <- function() {
  info <- unicode_versions_cpp()
  data.frame(
    version = info$version,
    reported = info$reported,
    default = info$version == info$default,
    stringsAsFactors = FALSE
  )
}

#' @rdname unicode_versions
#' @export
normalization_unicode_version <- function() {
  normalization_unicode_version_cpp()
}
