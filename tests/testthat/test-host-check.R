# host_to_unicode() and host_check(): the readable form, and both forms or the
# reason a host is rejected, from the same processing as host_normalize().

test_that("host_to_unicode() rejects what the raw codec shows", {
  hosts <- c("xn--abc-.com", "xn--googlecomlogin-q711fta.evil.example", "xn--a.example")
  expect_false(anyNA(puny_decode(hosts)))
  expect_identical(host_to_unicode(hosts), rep(NA_character_, 3))
})

test_that("host_check() is a data frame of fixed columns and types", {
  res <- host_check(c(x = "Example.COM", y = NA, z = "example.org"))
  expect_s3_class(res, "data.frame")
  expect_identical(names(res), c("host", "ascii", "unicode", "valid", "error_code", "error_label"))
  expect_identical(vapply(res, typeof, ""),
                   c(host = "character", ascii = "character", unicode = "character",
                     valid = "logical", error_code = "character", error_label = "integer"))
  expect_identical(nrow(res), 3L)
  expect_identical(res$host, c(x = "Example.COM", y = NA, z = "example.org"))
  expect_identical(res$ascii, c("example.com", NA, "example.org"))
  expect_identical(res$unicode, c("example.com", NA, "example.org"))
  # A missing host is not checked: every column but the input is NA.
  expect_identical(res$valid, c(TRUE, NA, TRUE))
  expect_identical(res$error_code, rep(NA_character_, 3))
  expect_identical(res$error_label, rep(NA_integer_, 3))

  empty <- host_check(character(0))
  expect_identical(dim(empty), c(0L, 6L))
  expect_identical(vapply(empty, typeof, ""), vapply(res, typeof, ""))
})

test_that("host_to_unicode() and host_check() check their arguments as host_normalize() does", {
  supported <- paste0("\"", unicode_versions()$version, "\"", collapse = ", ")
  for (f in list(host_to_unicode, host_check)) {
    expect_error(f(1), "`hosts` must be a character vector, not an object of class \"numeric\".",
                 fixed = TRUE)
    e <- condition_of(f("a", unicode_version = "18.0.0"))
    expect_identical(conditionMessage(e),
                     sprintf("`unicode_version` must be one of %s, not \"18.0.0\".", supported))
    expect_null(conditionCall(e))
    expect_error(f("a", unicode_version = NA), "`unicode_version` must be a single string.",
                 fixed = TRUE)
    expect_error(f("a", check_hyphens = "yes"), "`check_hyphens` must be TRUE or FALSE.",
                 fixed = TRUE)
    expect_error(f("a", use_std3_ascii_rules = NA), "`use_std3_ascii_rules` must be TRUE or FALSE.",
                 fixed = TRUE)
    expect_error(f("a", verify_dns_length = c(TRUE, FALSE)),
                 "`verify_dns_length` must be TRUE or FALSE.", fixed = TRUE)
  }
})
