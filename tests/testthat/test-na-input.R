# An all-NA column is logical in R: every function that takes hosts or
# domains reads it as missing text.

test_that("a logical vector of NA alone gives NA, with its names", {
  na <- c(a = NA, b = NA)
  missing <- c(a = NA_character_, b = NA_character_)
  for (f in list(host_normalize, host_to_unicode, puny_encode, puny_decode)) {
    expect_identical(f(na), missing)
    expect_identical(f(NA), NA_character_)
  }
  expect_identical(puny_decode(NA, strict = TRUE), NA_character_)
  expect_identical(host_normalize(logical(0)), character(0))
})

test_that("data frame results give the rows of missing input", {
  na <- c(a = NA, b = NA)
  expect_identical(host_check(na), host_check(c(a = NA_character_, b = NA_character_)))
  expect_identical(host_check(NA)$valid, NA)
  expect_identical(names(host_check(na)$host), c("a", "b"))
  # validate_domain() reports a missing name as such, as for NA_character_.
  expect_identical(validate_domain(na), validate_domain(c(a = NA_character_, b = NA_character_)))
  expect_identical(validate_domain(NA)$error_code, "domain_na")
  expect_identical(compare_backends(NA)$fallback, NA_character_)
})

test_that("other input that is not text stays an error naming the argument", {
  cases <- list(TRUE, c(NA, FALSE), 1, NA_real_, NA_integer_, list(NA))
  for (x in cases) {
    expect_error(host_normalize(x), "`hosts` must be a character vector", fixed = TRUE)
    expect_error(host_check(x), "`hosts` must be a character vector", fixed = TRUE)
    expect_error(puny_encode(x), "`domains` must be a character vector", fixed = TRUE)
    expect_error(validate_domain(x), "`domains` must be a character vector", fixed = TRUE)
    expect_error(compare_backends(x), "`domains` must be a character vector", fixed = TRUE)
  }
})
