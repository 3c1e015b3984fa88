# The routines hand back an input string itself when the result has the same
# bytes; the results must still be what creating each string would give.

test_that("shortcut results equal the pipeline's, with the same encoding marks", {
  hosts <- c("www.example.com", "WWW.Example.COM", "b\u00fccher.de", "xn--bcher-kva.de",
             "a b.example", NA, "example.com.", "ab--c.example")
  out <- host_normalize(hosts)
  expect_identical(out, c("www.example.com", "www.example.com", "xn--bcher-kva.de",
                          "xn--bcher-kva.de", NA, NA, "example.com.", "ab--c.example"))
  expect_identical(Encoding(out[!is.na(out)]), rep("unknown", 6L))

  utf8 <- "b\u00fccher.de"
  native <- utf8
  Encoding(native) <- "unknown"
  skip_if_not(l10n_info()[["UTF-8"]])
  # Same bytes as the result, but only the UTF-8-marked input can be reused.
  expect_identical(Encoding(puny_decode(c(utf8, native))), c("UTF-8", "UTF-8"))
  expect_identical(puny_encode(c("example.com", "b\u00fccher.de")),
                   c("example.com", "xn--bcher-kva.de"))
})

test_that("Latin-1 strings are translated in the routines as enc2utf8() would", {
  latin1 <- iconv(c("B\u00fccher.DE", "m\u00fcnchen.de"), "UTF-8", "latin1")
  expect_identical(Encoding(latin1), c("latin1", "latin1"))
  expect_identical(host_normalize(latin1), c("xn--bcher-kva.de", "xn--mnchen-3ya.de"))
  expect_identical(puny_encode(latin1), puny_encode(enc2utf8(latin1)))
  decoded <- puny_decode(latin1)
  expect_identical(decoded, enc2utf8(latin1))
  expect_identical(Encoding(decoded), c("UTF-8", "UTF-8"))
})

test_that("plain ASCII names answered on their bytes agree with the full service", {
  names <- c("example.com", "EXAMPLE.com.", "a-.com", "-a.com", "ab--c.com", "a..b", ".a",
             "a.", ".", "", "xn--bcher-kva.de", "XN--BCHER-KVA.de", "xn--abc-.de",
             paste0(strrep("a", 63), ".com"), paste0(strrep("a", 64), ".com"),
             paste(rep(strrep("b", 50), 6), collapse = "."), "a_b.com", "a:8080",
             "0.0.0.0", "a.b-c.d-")
  for (strict in c(FALSE, TRUE)) {
    for (mode in c("encode_domain", "decode_domain")) {
      full <- compare_backends(names, mode, strict = strict)$fallback
      full[startsWith(full, "__ERROR__")] <- NA
      # The full service knows nothing of URL input; those names fail either way.
      url <- names == "a:8080"
      convert <- if (mode == "encode_domain") puny_encode else puny_decode
      if (strict) {
        ours <- vapply(names, function(x) tryCatch(convert(x, strict = TRUE),
                                                   error = function(e) NA_character_),
                       character(1), USE.NAMES = FALSE)
      } else {
        ours <- convert(names)
      }
      expect_identical(ours[!url], full[!url], info = paste(mode, strict))
    }
    checked <- validate_domain(names, strict = strict)
    # Validation uses the DNS length limits; the service does not.
    service_ok <- !is.na(compare_backends(names, "encode_domain", strict = strict)$fallback) &
      !startsWith(compare_backends(names, "encode_domain", strict = strict)$fallback, "__ERROR__")
    long <- nchar(names) > 253 | grepl("[^.]{64,}", names)
    expect_identical(checked$valid[!long], service_ok[!long], info = paste("validate", strict))
  }
  expect_identical(validate_domain(c(paste0(strrep("a", 64), ".com"), "a-.com"))$error_code,
                   c("domain_label_too_long", "domain_label_hyphen"))
})
