# Argument checks shared by the exported functions. Errors name the argument
# and leave out the internal call, so that the message reads as coming from
# the function the user called.

# With `in_routine = TRUE` a UTF-8 session leaves Latin-1 strings to the
# routine, which translates them the same way while it reads every string
# anyway: on a million ASCII hosts a pass here costs more than the routine.
as_utf8_text <- function(x, arg, in_routine = FALSE) {
  if (is.factor(x)) x <- as.character(x)
  if (!is.character(x)) {
    stop(sprintf("`%s` must be a character vector, not %s.", arg, describe_type(x)),
         call. = FALSE)
  }
  utf8_session <- l10n_info()[["UTF-8"]]
  if (in_routine && utf8_session) return(x)
  # Only strings declared in another encoding are translated. enc2utf8()
  # would also rewrite invalid bytes of native strings as "<ff>" escapes,
  # which then look like valid names; left alone, the core rejects them.
  translate <- Encoding(x) == "latin1"
  if (!utf8_session) translate <- translate | Encoding(x) == "unknown"
  translate <- translate & !is.na(x)
  if (any(translate)) x[translate] <- enc2utf8(x[translate])
  x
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
