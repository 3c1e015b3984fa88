# host_to_unicode() and host_check(): the readable form, and both forms or the
# reason a host is rejected, from the same processing as host_normalize().

unicode_cases <- data.frame(
  host = c("xn--bcher-kva.de", "Bücher.DE", "XN--FA-HIA.DE", "faß.de", "Example.COM.",
           "a\u3002b", "a\u00adb.example", "a\u00a0b.com", "abc.\u05d0", "xn--mgbb9ha8704a",
           "xn--11b2ezcw70k", "a_b.example", "ab--c.example", "www.example.com"),
  expected = c("bücher.de", "bücher.de", "faß.de", "faß.de", "example.com.",
               "a.b", "ab.example", NA, "abc.\u05d0", "\u0628\u064b\u200c\u064b\u0627",
               "\u0915\u094d\u200d\u0937", "a_b.example", "ab--c.example", "www.example.com"),
  stringsAsFactors = FALSE
)

test_that("host_to_unicode() decodes, maps and normalises", {
  expect_identical(host_to_unicode(unicode_cases$host), unicode_cases$expected)
  expect_identical(host_to_unicode("xn--bcher-kva.de"), "bücher.de")
})

test_that("the two forms lead to each other", {
  hosts <- unicode_cases$host
  expect_identical(host_normalize(host_to_unicode(hosts)), host_normalize(hosts))
  expect_identical(host_to_unicode(host_normalize(hosts)), host_to_unicode(hosts))
})

test_that("host_to_unicode() rejects what the raw codec shows", {
  hosts <- c("xn--abc-.com", "xn--googlecomlogin-q711fta.evil.example", "xn--a.example")
  expect_false(anyNA(puny_decode(hosts)))
  expect_identical(host_to_unicode(hosts), rep(NA_character_, 3))
})

test_that("host_to_unicode() rejects exactly what host_normalize() rejects", {
  hosts <- c("", ".", "a..b", "example.com\u3002", "xn--", "\u0300a", "123.\u05d0", "a\u200db",
             "\xff\xfe", "exa\u2488mple.com", "ab--c.example", "-a.example", "a_b.example",
             paste0(strrep("a", 64), ".example"), "example.com", "Bücher.DE")
  flag_sets <- list(c(FALSE, FALSE, FALSE), c(TRUE, TRUE, TRUE), c(TRUE, FALSE, FALSE))
  for (flags in flag_sets) {
    ascii <- host_normalize(hosts, check_hyphens = flags[1], use_std3_ascii_rules = flags[2],
                            verify_dns_length = flags[3])
    unicode <- host_to_unicode(hosts, check_hyphens = flags[1], use_std3_ascii_rules = flags[2],
                               verify_dns_length = flags[3])
    expect_identical(is.na(unicode), is.na(ascii), info = paste(flags, collapse = " "))
  }
  expect_identical(host_to_unicode("\u0c5c.example", unicode_version = "16.0.0"), NA_character_)
  expect_identical(host_to_unicode("\u0c5c.example", unicode_version = "17.0.0"), "\u0c5c.example")
})

test_that("host_to_unicode() keeps names, NA and encoding marks", {
  out <- host_to_unicode(c(x = "Example.COM", y = NA, z = "example.org"))
  expect_identical(out, c(x = "example.com", y = NA, z = "example.org"))
  expect_identical(host_to_unicode(character(0)), character(0))
  expect_identical(host_to_unicode(factor("Example.COM")), "example.com")

  out <- host_to_unicode(c("xn--bcher-kva.de", "example.com", "b\u00fccher.de"))
  expect_identical(Encoding(out), c("UTF-8", "unknown", "UTF-8"))
  latin1 <- iconv("B\u00fccher.DE", "UTF-8", "latin1")
  expect_identical(Encoding(latin1), "latin1")
  expect_identical(host_to_unicode(latin1), "bücher.de")
})

test_that("host_check() reports the first rule broken and its label", {
  cases <- data.frame(
    host = c("a..b", "", "exa\u2488mple.com", "\u0300a", "123.\u05d0", "a\u200db.example",
             "\xff\xfe", "example.com\u3002", "xn--abc-.com", "xn--a.example", "xn--",
             puny_encode("u\u0308.de"), "xn--xn---3ra.com"),
    code = c("empty_label", "empty_label", "disallowed", "leading_combining_mark", "bidi_rule",
             "joiner_context", "invalid_utf8", "empty_label", "invalid_punycode", "disallowed",
             "invalid_punycode", "not_nfc", "xn_prefix"),
    label = c(2L, 1L, 1L, 1L, 1L, 1L, 1L, 3L, 1L, 1L, 1L, 1L, 1L),
    stringsAsFactors = FALSE
  )
  # Plain UTS #46: the URL rules allow empty labels and "123" before Hebrew.
  res <- host_check(cases$host, url_rules = FALSE)
  expect_identical(res$valid, rep(FALSE, nrow(cases)))
  expect_identical(res$error_code, cases$code)
  expect_identical(res$error_label, cases$label)

  flagged <- data.frame(
    host = c("ab--c.example", "-a.example", "a.b-", "a_b.example", "a b.example",
             paste0(strrep("a", 64), ".example"), paste(rep(strrep("a", 60), 5), collapse = ".")),
    code = c("hyphen_3_4", "hyphen_start_end", "hyphen_start_end", "std3_disallowed",
             "std3_disallowed", "label_too_long", "name_too_long"),
    label = c(1L, 1L, 2L, 1L, 1L, 1L, NA),
    stringsAsFactors = FALSE
  )
  expect_identical(host_check(flagged$host, url_rules = FALSE)$valid, rep(TRUE, nrow(flagged)))
  res <- host_check(flagged$host, check_hyphens = TRUE, use_std3_ascii_rules = TRUE,
                    verify_dns_length = TRUE)
  expect_identical(res$error_code, flagged$code)
  expect_identical(res$error_label, flagged$label)
})

test_that("host_check() gives both forms in one row, as the other two functions do", {
  hosts <- c(a = "Bücher.DE", b = "xn--bcher-kva.de", c = "example.com", d = "xn--abc-.com",
             e = "EXAMPLE.org.", f = NA, g = "abc.\u05d0", h = "\xff")
  res <- host_check(hosts)
  expect_identical(res$host, hosts)
  expect_identical(res$ascii, unname(host_normalize(hosts)))
  expect_identical(res$unicode, unname(host_to_unicode(hosts)))
  expect_identical(res$valid, c(TRUE, TRUE, TRUE, FALSE, TRUE, NA, TRUE, FALSE))
  expect_identical(is.na(res$error_code), is.na(res$valid) | res$valid)
  expect_identical(Encoding(res$unicode[c(1, 2, 3)]), c("UTF-8", "UTF-8", "unknown"))
})

test_that("host_check() answers alike for hosts long enough to get one form at a time", {
  # Past 8 MiB the two forms are made in two passes: a kept lookalike label,
  # upper case, and a rejection with its label number must come out as the
  # one-pass functions give them.
  labels <- as.integer(9 * 2^20 %/% 7)
  long <- strrep("B\u00fccher.", labels)
  hosts <- c(paste0(long, "DE"), paste0(long, "\u0430\u0440\u0440\u04cf\u0435.com"),
             paste0(long, "a.xn--a.b"), strrep("A.", 9 * 2^19))
  res <- host_check(hosts)
  expect_identical(res$ascii, unname(host_normalize(hosts)))
  expect_identical(res$unicode, unname(host_to_unicode(hosts)))
  expect_identical(res$display, unname(host_to_unicode(hosts, safe = TRUE)))
  expect_identical(res$display_rule, c(NA, "whole_script_confusable", NA, NA))
  expect_identical(res$valid, c(TRUE, TRUE, FALSE, TRUE))
  expect_identical(res$error_code, c(NA, NA, "disallowed", NA))
  expect_identical(res$error_label, c(NA, NA, labels + 2L, NA))
  expect_identical(Encoding(res$unicode[1:2]), c("UTF-8", "UTF-8"))
})

test_that("host_check() is a data frame of fixed columns and types", {
  res <- host_check(c(x = "Example.COM", y = NA, z = "example.org"))
  expect_s3_class(res, "data.frame")
  expect_identical(names(res), c("host", "ascii", "unicode", "valid", "type", "error_code",
                                 "error_label", "display", "display_rule"))
  expect_identical(vapply(res, typeof, ""),
                   c(host = "character", ascii = "character", unicode = "character",
                     valid = "logical", type = "character", error_code = "character",
                     error_label = "integer", display = "character", display_rule = "character"))
  expect_identical(nrow(res), 3L)
  expect_identical(res$host, c(x = "Example.COM", y = NA, z = "example.org"))
  expect_identical(res$ascii, c("example.com", NA, "example.org"))
  expect_identical(res$unicode, c("example.com", NA, "example.org"))
  # A missing host is not checked: every column but the input is NA.
  expect_identical(res$valid, c(TRUE, NA, TRUE))
  expect_identical(res$type, c("domain", NA, "domain"))
  expect_identical(res$error_code, rep(NA_character_, 3))
  expect_identical(res$error_label, rep(NA_integer_, 3))

  empty <- host_check(character(0))
  expect_identical(dim(empty), c(0L, 9L))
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
