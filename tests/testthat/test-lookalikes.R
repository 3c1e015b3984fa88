# host_skeleton(), host_to_unicode(safe = TRUE) and host_check()'s display
# columns: hosts that look alike, and a display form that does not mislead.

test_that("host_skeleton() gives lookalikes one skeleton", {
  paypal <- host_skeleton("paypal.com")
  expect_identical(host_skeleton(c("\u0440\u0430\u0443\u0440\u0430l.com", "paypa1.com",
                                   "PayPal.COM", "xn--80aa0cbo65f.com")),
                   rep(paypal, 4))
  expect_false(host_skeleton("paypal.org") == paypal)
  # Decomposed and composed input are one host, and one skeleton.
  expect_identical(host_skeleton("e\u0301cole.fr"), host_skeleton("\u00e9cole.fr"))
  expect_identical(host_skeleton("\u0430\u0440\u0440\u04cf\u0435.com"),
                   host_skeleton("apple.com"))
})

test_that("host_skeleton() keeps NA, names and marks, and rejects what host_to_unicode() rejects", {
  hosts <- c(a = "b\u00fccher.de", b = NA, c = "a..b", d = "example.com", e = "xn--abc-.com")
  out <- host_skeleton(hosts)
  expect_identical(names(out), names(hosts))
  expect_identical(is.na(out), is.na(host_to_unicode(hosts)))
  expect_identical(Encoding(out[["a"]]), "UTF-8")
  expect_identical(host_skeleton(character(0)), character(0))
  expect_identical(host_skeleton(NA), NA_character_)
  expect_error(host_skeleton(1), "`hosts` must be a character vector")
  expect_error(host_skeleton("a.com", unicode_version = "9.0.0"), "`unicode_version` must be one of")
})

display_cases <- data.frame(
  host = c("b\u00fccher.de", "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",
           "\u4f8b\u3048.\u30c6\u30b9\u30c8", "\ud55c\uad6d.kr", "ma\u00f1ana.com",
           "\u03c0\u03b1\u03c1\u03ac\u03b4\u03b5\u03b9\u03b3\u03bc\u03b1.\u03b4\u03bf\u03ba\u03b9\u03bc\u03ae",
           "\u0430\u0440\u0440\u04cf\u0435.\u0440\u0444", "example.com",
           "\u0430\u0440\u0440\u04cf\u0435.com", "g\u043e\u043egle.com", "a1\u0968.example",
           "\u0915\u093c\u093c.example", "\uab70\uab71\uab72.com", "b\u00fccher.\u0430\u0440\u0440\u04cf\u0435.com"),
  rule = c(NA, NA, NA, NA, NA, NA, NA, NA,
           "whole_script_confusable", "restriction_level", "mixed_numbers",
           "nonspacing_marks", "identifier_status", "whole_script_confusable"),
  stringsAsFactors = FALSE
)

test_that("safe display keeps exactly the labels a rule keeps, in their xn-- form", {
  checked <- host_check(display_cases$host)
  expect_identical(checked$display_rule, display_cases$rule)
  shown <- is.na(display_cases$rule)
  expect_identical(checked$display[shown], checked$unicode[shown])
  # A kept label is the host's own ASCII label; the others stay readable.
  expect_identical(checked$display[9], "xn--80ak6aa92e.com")
  expect_identical(checked$display[14], "b\u00fccher.xn--80ak6aa92e.com")
  expect_identical(host_to_unicode(display_cases$host, safe = TRUE), checked$display)
  # The display form is the same host.
  expect_identical(host_normalize(checked$display), checked$ascii)
})

test_that("host_to_unicode(safe = TRUE) keeps NA, names and marks", {
  out <- host_to_unicode(c(x = "\u0430\u0440\u0440\u04cf\u0435.com", y = NA, z = "B\u00fccher.de",
                           w = "a..b"), safe = TRUE)
  expect_identical(out, c(x = "xn--80ak6aa92e.com", y = NA, z = "b\u00fccher.de", w = NA))
  expect_identical(Encoding(out), c("unknown", "unknown", "UTF-8", "unknown"))
  expect_identical(host_to_unicode("\u0430\u0440\u0440\u04cf\u0435.com"),
                   "\u0430\u0440\u0440\u04cf\u0435.com")
  expect_error(host_to_unicode("a.com", safe = NA), "`safe` must be TRUE or FALSE")
})

test_that("host_check() gives NA display columns for NA and rejected hosts", {
  checked <- host_check(c(NA, "a..b", "example.com"))
  expect_identical(checked$display, c(NA, NA, "example.com"))
  expect_identical(checked$display_rule, rep(NA_character_, 3))
  expect_identical(names(checked), c("host", "ascii", "unicode", "valid", "error_code",
                                     "error_label", "display", "display_rule"))
})
