test_that("puny_encode() and puny_decode() round-trip whole names", {
  cases <- data.frame(
    unicode = c("bücher.de", "München.example", "日本語.jp", "faß.de", "example.com", "Example.COM.", "a.b.c."),
    ascii = c("xn--bcher-kva.de", "xn--Mnchen-3ya.example", "xn--wgv71a119e.jp", "xn--fa-hia.de", "example.com", "Example.COM.", "a.b.c."),
    stringsAsFactors = FALSE
  )
  expect_identical(puny_encode(cases$unicode), cases$ascii)
  expect_identical(puny_decode(cases$ascii), cases$unicode)
})

test_that("results keep names and mark non-ASCII text as UTF-8", {
  x <- c(first = "xn--bcher-kva.de", second = NA, third = "plain.example")
  out <- puny_decode(x)
  expect_identical(names(out), names(x))
  expect_identical(Encoding(out[["first"]]), "UTF-8")
  expect_identical(unname(out), c("bücher.de", NA, "plain.example"))
  expect_identical(names(puny_encode(c(k = "bücher.de"))), "k")
  expect_identical(puny_encode(character(0)), character(0))
})

test_that("input in another declared encoding is translated first", {
  latin1 <- iconv("bücher.de", "UTF-8", "latin1")
  Encoding(latin1) <- "latin1"
  expect_identical(puny_encode(latin1), "xn--bcher-kva.de")
  expect_identical(puny_encode(factor("bücher.de")), "xn--bcher-kva.de")
})

test_that("failures give NA, or an error with strict = TRUE", {
  bad <- c("", "a..b", "https://bücher.de/x", "example.com:8080", "xn--9.com", "\xff.de", "\xc3")
  expect_identical(puny_encode(bad), rep(NA_character_, length(bad)))
  expect_identical(puny_encode(c("ok.de", NA), strict = TRUE), c("ok.de", NA))

  expect_error(puny_encode("", strict = TRUE),
               "Error encoding domain at element 1 (\"\"): Domain name cannot be empty", fixed = TRUE,
               class = "ravelin_error")
  expect_error(puny_encode("https://bücher.de/x", strict = TRUE),
               "extract the host first", fixed = TRUE)
  expect_error(puny_decode("xn--bcher-KVA.de", strict = TRUE),
               "Error decoding domain at element 1 (\"xn--bcher-KVA.de\"): Invalid punycode label",
               fixed = TRUE)
  expect_identical(puny_decode("xn--bcher-KVA.de"), "bücher.de")
  expect_error(puny_encode("a_b.de", strict = TRUE), "only letters, numbers and hyphens")
})

test_that("hostile input never crashes R", {
  # Labels over 1024 bytes are refused; whole names have no limit unless strict.
  huge <- strrep("a", 1024^2)
  expect_identical(puny_encode(huge), NA_character_)
  expect_identical(puny_decode(paste0("xn--", huge)), NA_character_)
  expect_identical(puny_encode(paste0(strrep("\u00e9", 2000), ".de")), NA_character_)
  many_labels <- paste(rep("b\u00fccher", 1e5), collapse = ".")
  expect_true(startsWith(puny_encode(many_labels), "xn--bcher-kva.xn--bcher-kva."))
  # Invalid UTF-8, whether unmarked or claimed to be UTF-8, is never passed on.
  invalid <- c("\xc3", "\xed\xa0\x80.de", "\xf4\x90\x80\x80", "ok.\xc0\x80")
  expect_identical(puny_encode(invalid), rep(NA_character_, 4))
  Encoding(invalid) <- "UTF-8"
  expect_identical(puny_decode(invalid), rep(NA_character_, 4))
  expect_identical(validate_domain(invalid, strict = FALSE)$error_code,
                   c("truncated_utf8_sequence", "invalid_utf8_code_point",
                     "invalid_utf8_code_point", "overlong_utf8_sequence"))
})

test_that("arguments are checked with messages naming them", {
  expect_error(puny_encode(NULL), "`domains` must be a character vector, not NULL.", fixed = TRUE)
  expect_error(puny_encode(12), "`domains` must be a character vector", fixed = TRUE)
  expect_error(puny_encode("a", strict = NA), "`strict` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(puny_decode("a", strict = c(TRUE, FALSE)), "`strict` must be TRUE or FALSE.", fixed = TRUE)
})
