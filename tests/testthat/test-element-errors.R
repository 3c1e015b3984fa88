# In strict mode the first failing element stops the call with a condition
# that says which element failed and carries its index and code.

test_that("a strict failure names the element, its index and the library's message", {
  domains <- c(first = "ok.example", second = "b\u00fccher.de", third = "xn--9.example", "xn--")
  e <- tryCatch(puny_decode(domains, strict = TRUE), error = function(e) e)
  expect_s3_class(e, c("ravelin_error", "error", "condition"), exact = TRUE)
  expect_identical(conditionMessage(e),
                   "Error decoding domain at element 3 (\"xn--9.example\"): Truncated punycode input")
  expect_identical(e$index, 3L)
  expect_identical(e$code, "truncated_punycode_input")
  expect_identical(conditionCall(e), quote(puny_decode(domains, strict = TRUE)))

  e <- tryCatch(puny_encode(c("ok.de", "ok.de", "a_b.de"), strict = TRUE),
                ravelin_error = function(e) e)
  expect_identical(e$index, 3L)
  expect_identical(e$code, "ascii_domain_characters")
  expect_match(conditionMessage(e),
               "^Error encoding domain at element 3 \\(\"a_b\\.de\"\\): ASCII domain labels may contain only letters")
  # validate_domain() gives the same code for the same name.
  expect_identical(validate_domain("a_b.de")$error_code, e$code)
})

test_that("the element's text is cut to 60 characters and shown with escapes", {
  long <- paste0(strrep("\u00e9", 100), "..de")
  e <- tryCatch(puny_encode(c("ok.de", long), strict = TRUE), ravelin_error = function(e) e)
  expect_identical(e$index, 2L)
  expect_identical(e$code, "domain_empty_label")
  expect_true(grepl(paste0("(\"", strrep("\u00e9", 57), "...\")"), conditionMessage(e), fixed = TRUE))
  expect_lt(nchar(conditionMessage(e)), 150)

  e <- tryCatch(puny_encode(c("evil\xff.com", "ok.de"), strict = TRUE), ravelin_error = function(e) e)
  expect_identical(e$index, 1L)
  expect_identical(e$code, "invalid_utf8_sequence")
  expect_true(grepl("(\"evil\\xff.com\")", conditionMessage(e), fixed = TRUE))

  e <- tryCatch(puny_decode(c(strrep("\xff", 1e5), "ok.de"), strict = TRUE), ravelin_error = function(e) e)
  expect_true(grepl(paste0("(\"", strrep("\\xff", 57), "...\")"), conditionMessage(e), fixed = TRUE))
})

test_that("a failure after many elements gives its exact index", {
  domains <- rep("ok.example", 2e5)
  domains[150001] <- "xn--"
  e <- tryCatch(puny_decode(domains, strict = TRUE), ravelin_error = function(e) e)
  expect_identical(e$index, 150001L)
  expect_identical(e$code, validate_domain("xn--")$error_code)
  expect_match(conditionMessage(e), "^Error decoding domain at element 150001 \\(\"xn--\"\\): ")
})
