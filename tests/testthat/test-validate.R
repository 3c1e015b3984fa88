test_that("validate_domain() reports a reason and a code per element", {
  cases <- data.frame(
    domain = c("example.com", "example.com.", "", ".", "a..b", "-a.com", "a_b.com",
               paste0(strrep("a", 64), ".com"), "xn--bcher-KVA.de", "xn--abc-.de",
               paste0(strrep("a", 60), "\u00fc.de"), "xn--a_b.com"),
    code = c(NA, NA, "domain_empty", "domain_empty", "domain_empty_label", "domain_label_hyphen",
             "ascii_domain_characters", "domain_label_too_long", "invalid_punycode_label",
             "domain_label_hyphen", "encoded_label_too_long", "ascii_domain_characters"),
    stringsAsFactors = FALSE
  )
  res <- validate_domain(cases$domain)
  expect_s3_class(res, "data.frame")
  expect_identical(names(res), c("domain", "valid", "error", "error_code"))
  expect_identical(res$error_code, cases$code)
  expect_identical(res$valid, is.na(cases$code))
  expect_identical(is.na(res$error), is.na(cases$code))
  expect_identical(res$error[3], "Domain name cannot be empty")
})

test_that("strict = FALSE applies only the structural rules", {
  res <- validate_domain(c("a_b.com", "-a-.com", paste0(strrep("a", 64), ".com"),
                           "a/b:c", "xn--a_b.com", strrep("a", 1025)), strict = FALSE)
  expect_identical(res$valid, c(TRUE, TRUE, TRUE, TRUE, FALSE, FALSE))
  expect_identical(res$error_code[5:6], c("invalid_punycode_digit", "label_length_limit"))
  # The whole-name limit is checked before any label in strict mode.
  expect_identical(validate_domain(strrep("a", 1025))$error_code, "domain_too_long")
})

test_that("NA and names are reported, not dropped", {
  res <- validate_domain(c(one = NA, two = "ok.example"))
  expect_identical(res$valid, c(FALSE, TRUE))
  expect_identical(res$error, c("Domain is NA", NA))
  expect_identical(res$error_code, c("domain_na", NA))
  expect_identical(names(res$domain), c("one", "two"))
  expect_identical(nrow(validate_domain(character(0))), 0L)
})

test_that("a long mixed vector gets what each name gets on its own", {
  names <- c("example.com", "b\u00fccher.de", "xn--bcher-kva.de", "-bad.example", "a_b.example",
             paste0(strrep("a", 64), ".com"), "xn--bcher-KVA.de", "xn--abc-.de", "a..b",
             "https://example.com/path", "xn--zz9999999999.com", "", NA, "caf\u00e9-.fr",
             paste0(strrep("\u00fc\u4e2d\u00e9\u0431", 20), ".de"), "\xff.com", strrep("a", 1025))
  set.seed(16)
  x <- sample(names, 5e4, replace = TRUE)
  for (strict in c(TRUE, FALSE)) {
    one_by_one <- do.call(rbind, lapply(names, validate_domain, strict = strict))
    expected <- one_by_one[match(x, names), ]
    rownames(expected) <- NULL
    expect_identical(validate_domain(x, strict = strict), expected)
  }
})

test_that("the help page's table of codes beside host_check()'s holds", {
  cases <- data.frame(
    name = c("", "a..b", paste0(strrep("abcdefgh.", 28), "ab"), paste0(strrep("a", 64), ".com"),
             paste0(strrep("a", 60), "\u00fc.de"), strrep("a", 1025), "-a.com", "xn--abc-.com",
             "a_b.com", "xn--bcher-KVA.de", "xn--9.com", "xn--99999999999999999999.com",
             "\xff.com", "\u0301a.com", "a\u0085b.com", "xn--a.com"),
    strict = c(rep(TRUE, 5), FALSE, rep(TRUE, 10)),
    validate = c("domain_empty", "domain_empty_label", "domain_too_long", "domain_label_too_long",
                 "encoded_label_too_long", "label_length_limit", "domain_label_hyphen",
                 "domain_label_hyphen", "ascii_domain_characters", "invalid_punycode_label",
                 "truncated_punycode_input", "punycode_overflow", "invalid_utf8_sequence", NA, NA,
                 NA),
    host_check = c("empty_label", "empty_label", "name_too_long", "label_too_long",
                   "label_too_long", "label_too_long", "hyphen_start_end", "invalid_punycode",
                   "std3_disallowed", NA, "invalid_punycode", "invalid_punycode", "invalid_utf8",
                   "leading_combining_mark", "disallowed", "disallowed"),
    stringsAsFactors = FALSE
  )
  codes <- mapply(function(name, strict) validate_domain(name, strict = strict)$error_code,
                  cases$name, cases$strict, USE.NAMES = FALSE)
  expect_identical(codes, cases$validate)
  checked <- host_check(cases$name, check_hyphens = TRUE, use_std3_ascii_rules = TRUE,
                        verify_dns_length = TRUE)
  expect_identical(checked$error_code, cases$host_check)
})
