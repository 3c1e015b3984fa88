# Argument checks shared by the exported functions. Errors name the argument
# and leave out the internal call, so that the message reads as coming from
# the function the user called.

# The routines read every string as UTF-8 where R stores it: they translate
# strings marked Latin-1 (and native strings in a Latin-1 session) and take
# all others as the bytes they are, so that bytes that are not UTF-8 reach the
# core and are rejected there. enc2utf8() here would rewrite such bytes as
# "<ff>" escapes in a C locale, which then look like valid names.
#
# A vector of NA alone is logical in R (an all-NA column, `NA` typed at the
# prompt): it is missing text, not a wrong type.
#
# A matrix or array is read as the vector of its elements: every function
# returns a vector or a data frame with one row per element, which a
# dimension would contradict. A one-dimensional array's names stay.
as_utf8_text <- function(x, arg) {
  if (is.factor(x)) x <- as.character(x)
  if (is.logical(x) && all(is.na(x))) storage.mode(x) <- "character"
  if (!is.character(x)) {
    stop(sprintf("`%s` must be a character vector, not %s.", arg, describe_type(x)),
         call. = FALSE)
  }
  if (!is.null(dim(x))) {
    element_names <- if (length(dim(x)) == 1L) names(x)
    dim(x) <- NULL
    names(x) <- element_names
  }
  x
}

# Raises the error of a routine that stopped at its first failing element
# (strict mode): `failure` holds the element's 1-based index, the stable code
# and the library's message. The condition names the element before the
# message, and carries `index` and `code` for tryCatch().
stop_element_failure <- function(failure, x, action, call) {
  index <- failure$index
  if (index <= .Machine$integer.max) index <- as.integer(index)
  message <- sprintf("Error %s domain at element %s (%s): %s", action,
                     format(index, scientific = FALSE), element_excerpt(x[[index]]),
                     failure$message)
  stop(structure(
    class = c("ravelin_error", "error", "condition"),
    list(message = message, call = call, index = index, code = failure$code)
  ))
}

# An element quoted for a message, cut to about `width` characters (bytes,
# where it is not valid text in its encoding), with escapes for what cannot be
# printed.
element_excerpt <- function(x, width = 60L) {
  if (is.na(nchar(x, type = "chars", allowNA = TRUE))) {
    encoding <- Encoding(x)
    Encoding(x) <- "bytes"
    if (nchar(x, type = "bytes") > width) x <- paste0(substr(x, 1L, width - 3L), "...")
    Encoding(x) <- encoding
  } else if (nchar(x, type = "chars") > width) {
    x <- paste0(substr(x, 1L, width - 3L), "...")
  }
  encodeString(x, quote = "\"")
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

check_unicode_version <- function(x, arg) {
  check_string(x, arg)
  supported <- unicode_versions_cpp()$version
  if (!x %in% supported) {
    stop(sprintf("`%s` must be one of %s, not \"%s\".", arg,
                 paste0("\"", supported, "\"", collapse = ", "), x),
         call. = FALSE)
  }
  x
}

# One of a few named choices: the default vector stands for its first value,
# as with match.arg(), but only a whole name is taken.
check_choice <- function(x, choices, arg) {
  if (identical(x, choices)) return(choices[[1L]])
  if (!is.character(x) || length(x) != 1L || is.na(x) || !x %in% choices) {
    quoted <- paste0("\"", choices, "\"")
    listed <- if (length(choices) == 2L) paste(quoted, collapse = " or ") else
      paste0(paste(quoted[-length(quoted)], collapse = ", "), " or ", quoted[length(quoted)])
    stop(sprintf("`%s` must be %s, not %s.", arg, listed, describe_value(x)), call. = FALSE)
  }
  x
}

# The restriction level of the safe display.
check_display_level <- function(level) {
  check_choice(level, c("moderate", "high"), "level")
}

# A short description of a wrong argument for an error message: a single
# string quoted, anything else by its type and length.
describe_value <- function(x) {
  if (is.character(x) && length(x) == 1L && !is.na(x)) return(encodeString(x, quote = "\""))
  if (is.atomic(x) && length(x) == 1L) return(format(x))
  if (is.atomic(x) && !is.null(x)) return(sprintf("a %s vector of length %d", typeof(x), length(x)))
  describe_type(x)
}

describe_type <- function(x) {
  if (is.null(x)) "NULL" else sprintf("an object of class \"%s\"", class(x)[1L])
}

keep_names <- function(result, x) {
  names(result) <- names(x)
  result
}

# A data frame whose columns keep their own attributes (data.frame() would
# drop the names of the input column).
new_data_frame <- function(columns) {
  structure(columns, class = "data.frame",
            row.names = .set_row_names(length(columns[[1L]])))
}
