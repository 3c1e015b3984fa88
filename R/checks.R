# Argument checks shared by the exported functions. Errors name the argument
# and are raised from the caller's frame so that the message points at the
# function the user called.

as_utf8_text <- function(x, arg) {
  if (is.factor(x)) x <- as.character(x)
  if (!is.character(x)) {
    stop(sprintf("`%s` must be a character vector, not %s.", arg, describe_type(x)),
         call. = FALSE)
  }
  utf8 <- enc2utf8(x)
  # enc2utf8() keeps names but may drop other attributes; names are all the
  # native routines are asked to carry.
  names(utf8) <- names(x)
  utf8
}

check_flag <- function(x, arg) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("`%s` must be TRUE or FALSE.", arg), call. = FALSE)
  }
  x
}

check_string <- function(x, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("`%s` must be a single string.", arg), call. = FALSE)
  }
  x
}

describe_type <- function(x) {
  if (is.null(x)) "NULL" else sprintf("an object of class \"%s\"", class(x)[1L])
}

keep_names <- function(result, x) {
  names(result) <- names(x)
  result
}
