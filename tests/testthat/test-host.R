test_that("host_normalize() maps, normalises and encodes", {
  cases <- data.frame(
    host = c("Bücher.DE", "faß.de", "xn--bcher-kva.de", "XN--FA-HIA.DE", "Example.COM.",
             "a\u3002b", "a\u00adb.example", "\u0628\u064b\u200c\u064b\u0627", "abc.\u05d0",
             "a\u00a0b.com", "a_b.example", "\u0915\u094d\u200d\u0937"),
    expected = c("xn--bcher-kva.de", "xn--fa-hia.de", "xn--bcher-kva.de", "xn--fa-hia.de",
                 "example.com.", "a.b", "ab.example", "xn--mgbb9ha8704a", "abc.xn--4db",
                 NA, "a_b.example", "xn--11b2ezcw70k"),
    stringsAsFactors = FALSE
  )
  expect_identical(host_normalize(cases$host), cases$expected)
  # A no-break space maps to a space, which only the URL rules refuse.
  expect_identical(host_normalize("a\u00a0b.com", url_rules = FALSE), "a b.com")
})

test_that("rejected hosts become NA and R goes on", {
  bad <- c("", "xn--", "xn--abc-", "\u0080.com", "\u0300a", "\u05d0a", "a\u200db", "\xff\xfe",
           "\u200c", "1.2.3.4.5", "[::1", paste0(strrep("a", 1024^2), "\u2488"))
  expect_identical(host_normalize(bad), rep(NA_character_, length(bad)))
  # Browsers allow empty labels and "123" before Hebrew; UTS #46 does not.
  plain_bad <- c(".", "a..b", ".a", "example.com\u3002", "123.\u05d0")
  expect_identical(host_normalize(plain_bad, url_rules = FALSE), rep(NA_character_, 5))
  # Long hosts are processed whole: no length limit unless verify_dns_length.
  huge <- strrep("a", 1024^2)
  expect_true(identical(host_normalize(huge), huge))
  long_idn <- host_normalize(strrep("\u00e9", 1024^2 / 2))
  expect_true(startsWith(long_idn, "xn--9caaaa"))
  expect_identical(host_normalize(strrep("\u00e9", 1024^2 / 2), verify_dns_length = TRUE), NA_character_)
})

test_that("the flags change exactly the hosts they name", {
  hosts <- c("ab--c.example", "-a.example", "a_b.example", "a b.example",
             paste0(strrep("a", 64), ".example"), "fine.example")
  plain <- function(...) host_normalize(hosts, ..., url_rules = FALSE)
  expect_identical(plain(), hosts)
  expect_identical(plain(check_hyphens = TRUE), c(NA, NA, hosts[3:6]))
  expect_identical(plain(use_std3_ascii_rules = TRUE), c(hosts[1:2], NA, NA, hosts[5:6]))
  expect_identical(plain(verify_dns_length = TRUE), c(hosts[1:4], NA, hosts[6]))
  expect_identical(host_normalize(hosts), replace(hosts, 4, NA))
})

test_that("the Unicode version is chosen per call", {
  expect_identical(host_normalize("\u0c5c.example", unicode_version = "16.0.0"), NA_character_)
  expect_false(is.na(host_normalize("\u0c5c.example", unicode_version = "17.0.0")))
  supported <- paste0("\"", unicode_versions()$version, "\"", collapse = ", ")
  for (version in c("17", "18.0.0", " 17.0.0")) {
    e <- tryCatch(host_normalize(character(0), unicode_version = version), error = identity)
    expect_identical(
      conditionMessage(e),
      sprintf("`unicode_version` must be one of %s, not \"%s\".", supported, version)
    )
    expect_null(conditionCall(e))
  }
})

test_that("names, NA and encodings are kept", {
  out <- host_normalize(c(x = "Bücher.DE", y = NA, z = "faß.de"))
  expect_identical(out, c(x = "xn--bcher-kva.de", y = NA, z = "xn--fa-hia.de"))
  latin1 <- iconv("Bücher.DE", "UTF-8", "latin1")
  Encoding(latin1) <- "latin1"
  expect_identical(host_normalize(latin1), "xn--bcher-kva.de")
  expect_identical(host_normalize(character(0)), character(0))
})

test_that("arguments are checked with messages naming them", {
  expect_error(host_normalize(1), "`hosts` must be a character vector", fixed = TRUE)
  expect_error(host_normalize("a", unicode_version = NA), "`unicode_version` must be a single string.", fixed = TRUE)
  expect_error(host_normalize("a", check_hyphens = "yes"), "`check_hyphens` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(host_normalize("a", verify_dns_length = NA), "`verify_dns_length` must be TRUE or FALSE.", fixed = TRUE)
})

test_that("url_rules refuses what browsers refuse in a host, and off gives plain UTS #46", {
  hosts <- c(space = "a b.com", solidus = "evil.com\uff0fgoogle.com",
             at = "accounts.google.com\uff20evil.example", port = "example.com:8080",
             decoded = "xn--a@-yka.example", dmarc = "_dmarc.Example.com", ok = "B\u00fccher.de")
  expect_identical(
    host_normalize(hosts),
    c(space = NA, solidus = NA, at = NA, port = NA, decoded = NA,
      dmarc = "_dmarc.example.com", ok = "xn--bcher-kva.de"))
  expect_identical(
    unname(host_normalize(hosts, url_rules = FALSE)),
    c("a b.com", "evil.com/google.com", "accounts.google.com@evil.example", "example.com:8080",
      "xn--a@-yka.example", "_dmarc.example.com", "xn--bcher-kva.de"))
  expect_identical(unname(host_to_unicode(hosts[c("decoded", "ok")], url_rules = FALSE)),
                   c("a@\u00fc.example", "b\u00fccher.de"))
  expect_identical(unname(host_to_unicode(hosts)), unname(host_to_unicode(host_normalize(hosts))))

  checked <- host_check(hosts)
  expect_identical(checked$error_code,
                   c(rep("forbidden_code_point", 5), NA, NA))
  expect_identical(checked$error_label, c(1L, 2L, 3L, 2L, 1L, NA, NA))
  # Under the STD3 rules, which refuse all of them, STD3 is the reason.
  expect_identical(host_check("a b.com", use_std3_ascii_rules = TRUE)$error_code,
                   "std3_disallowed")
  expect_error(host_normalize("a.com", url_rules = NA), "url_rules")
})
