# With url_rules = TRUE (the default) hosts are read as browsers read a URL's
# host; with FALSE they are plain UTS #46.

test_that("hosts get the answers browsers give", {
  cases <- c(
    "x..xn--zca" = "x..xn--zca",
    "a.b.c\u3002d\u3002" = "a.b.c.d.",
    "1.\u064a" = "1.xn--mhb",
    "[::1]" = "[::1]",
    "[0:0::1]" = "[::1]",
    "[::127.0.0.1]" = "[::7f00:1]",
    "0x7f.1" = "127.0.0.1",
    "1.2.3.4.5" = NA,
    "foo.09" = NA,
    "0x100000000" = NA,
    "ex%41mple.com" = "example.com",
    "a%20b.com" = NA,
    "B\u00fccher.DE" = "xn--bcher-kva.de"
  )
  expect_identical(host_normalize(names(cases)), unname(cases))
  expect_identical(host_normalize(url_host(c("http://[::1]/", "http://ex%41mple.com/"))),
                   c("[::1]", "example.com"))
})

test_that("host_to_unicode() gives addresses in their written form", {
  expect_identical(host_to_unicode(c("0x7f.1", "[0:0::1]", "x..xn--zca", "b%C3%BCcher.de", NA)),
                   c("127.0.0.1", "[::1]", "x..\u00df", "b\u00fccher.de", NA))
  expect_identical(host_to_unicode(c("0x7f.1", "x..xn--zca"), safe = TRUE),
                   c("127.0.0.1", "x..\u00df"))
})

test_that("host_check() tells addresses from domains, and why an address fails", {
  hosts <- c(a = "example.com", b = "0x7f.1", c = "[::1]", d = "1.2.3.4.5", e = "[1::2::3]",
             f = "256.1.1.1", g = NA)
  res <- host_check(hosts)
  expect_identical(res$type, c("domain", "ipv4", "ipv6", NA, NA, NA, NA))
  expect_identical(res$error_code,
                   c(NA, NA, NA, "ipv4_too_many_parts", "ipv6_multiple_compression",
                     "ipv4_out_of_range_part", NA))
  expect_identical(res$error_label, c(NA, NA, NA, NA, NA, 1L, NA))
  expect_identical(unname(res$ascii), c("example.com", "127.0.0.1", "[::1]", NA, NA, NA, NA))
  # Without the URL rules every host is a domain.
  expect_identical(host_check(c("0x7f.1", "[::1]"), url_rules = FALSE)$type,
                   c("domain", "domain"))
})

test_that("url_rules = FALSE keeps plain UTS #46", {
  hosts <- c("x..xn--zca", "a.b.c\u3002d\u3002", "1.\u064a", "[::1]", "0x7f.1", "1.2.3.4.5",
             "ex%41mple.com", "a b.com")
  expect_identical(host_normalize(hosts, url_rules = FALSE),
                   c(NA, NA, NA, "[::1]", "0x7f.1", "1.2.3.4.5", "ex%41mple.com", "a b.com"))
  # verify_dns_length brings the empty-label rule back under the URL rules.
  expect_identical(host_normalize(c("a..b", "a.b."), verify_dns_length = TRUE), c(NA, "a.b."))
})
