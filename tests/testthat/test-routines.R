# The contract of the native routines with any R caller: argument
# conversion, the condition classes of errors, and the result shapes.

test_that("logical flags convert as Rcpp converts them", {
  # NA, 1L and 2.5 all count as TRUE: strict mode then stops at a bad name.
  for (flag in list(NA, 1L, 2.5)) {
    expect_identical(attr(routine("puny_encode_cpp", "", flag), "failure")$code, "domain_empty")
  }
  expect_identical(routine("puny_encode_cpp", "", 0L), NA_character_)

  e <- condition_of(routine("puny_encode_cpp", "a", c(TRUE, FALSE)))
  expect_identical(conditionMessage(e), "Expecting a single value: [extent=2].")
  e <- condition_of(routine("puny_encode_cpp", "a", "TRUE"))
  expect_identical(conditionMessage(e),
                   "Not compatible with requested type: [type=character; target=logical].")
  expect_identical(class(e)[1], "Rcpp::not_compatible")
  expect_identical(tail(class(e), 3), c("C++Error", "error", "condition"))
})

test_that("character arguments convert as Rcpp converts them", {
  expect_identical(routine("puny_encode_cpp", 12, FALSE), "12")
  e <- condition_of(routine("puny_encode_cpp", NULL, FALSE))
  expect_identical(conditionMessage(e), "Not compatible with STRSXP: [type=NULL].")
  e <- condition_of(routine("host_normalize_cpp", "a", c("16.0.0", "17.0.0"), FALSE, FALSE, FALSE))
  expect_match(conditionMessage(e), "Expecting a single string value", fixed = TRUE)
  e <- condition_of(routine("host_normalize_cpp", "a", "17", FALSE, FALSE, FALSE))
  expect_identical(class(e)[1], "Rcpp::exception")
  expect_identical(conditionMessage(e), "Unsupported Unicode version: 17")
})

test_that("a strict failure is an empty result telling the failing element, code and message", {
  failed <- character(0)
  attr(failed, "failure") <- list(index = 2, code = "domain_empty",
                                  message = "Domain name cannot be empty")
  expect_identical(routine("puny_encode_cpp", c("ok.de", "", "a..b"), TRUE), failed)

  res <- routine("puny_decode_cpp", c(a = "ok.de", b = "https://xn--bcher-kva.de/"), TRUE)
  expect_identical(attr(res, "failure")$index, 2)
  expect_identical(attr(res, "failure")$code, "looks_like_url")
  expect_identical(attr(res, "failure")$message,
                   paste0("input looks like a URL, not a domain label; ",
                          "extract the host first (e.g. ravelin::url_host())"))
})

test_that("encode and decode routines drop names; host normalisation keeps them", {
  x <- c(a = "bücher.de", b = NA)
  expect_null(names(routine("puny_encode_cpp", x, FALSE)))
  expect_null(names(routine("puny_decode_cpp", x, FALSE)))
  expect_identical(names(routine("host_normalize_cpp", x, "17.0.0", FALSE, FALSE, FALSE)),
                   c("a", "b"))
})

test_that("the validation routine returns its four-element list", {
  x <- c(first = "example.com", second = NA, third = "")
  res <- routine("validate_domain_cpp", x, TRUE)
  expect_identical(names(res), c("domains", "valid", "errors", "error_codes"))
  expect_null(attr(res, "class"))
  expect_identical(res$domains, x)
  expect_identical(res$valid, c(TRUE, FALSE, FALSE))
  expect_identical(res$errors, list(character(0), "Domain is NA", "Domain name cannot be empty"))
  expect_identical(res$error_codes, list(character(0), "domain_na", "domain_empty"))

  empty <- routine("validate_domain_cpp", character(0), TRUE)
  expect_identical(lengths(empty), c(domains = 0L, valid = 0L, errors = 0L, error_codes = 0L))
})

test_that("the backend routines report the built-in backend only", {
  expect_identical(routine("backend_info_cpp"), list(automatic = "fallback", has_libidn2 = FALSE))
  res <- routine("compare_backends_cpp", c(x = "bücher.de", y = NA, z = ""), "encode_domain", FALSE)
  expect_identical(res, list(
    available = FALSE,
    fallback = c("xn--bcher-kva.de", NA, "__ERROR__: Domain name cannot be empty"),
    libidn2 = rep(NA_character_, 3)))
  res <- routine("compare_backends_cpp", c("a", NA), "Encode_domain", FALSE)
  expect_identical(res$fallback, c("__ERROR__: Unknown backend comparison mode", NA))
  res <- routine("compare_backends_cpp", character(0), "nope", FALSE)
  expect_identical(res$fallback, character(0))
})

test_that("the host routines check the version before the loop", {
  flags <- list(host_normalize_cpp = 3, host_normalize_url_cpp = 3, host_to_unicode_cpp = 5,
                host_check_cpp = 4, host_skeleton_cpp = 4)
  for (name in names(flags)) {
    for (version in c("17", "17.0", " 17.0.0", NA_character_)) {
      args <- c(list(character(0), version), as.list(rep(FALSE, flags[[name]])))
      e <- condition_of(do.call(routine, c(list(name), args)))
      expect_identical(class(e)[1], "Rcpp::exception")
      expect_identical(conditionMessage(e),
                       paste0("Unsupported Unicode version: ", if (is.na(version)) "NA" else version))
    }
  }
})

test_that("the host check routine returns seven unnamed columns", {
  x <- c(first = "Example.COM", second = NA, third = "a..b")
  res <- routine("host_check_cpp", x, "17.0.0", FALSE, FALSE, FALSE, TRUE)
  expect_identical(names(res), c("ascii", "unicode", "valid", "error_code", "error_label",
                                 "display", "display_rule"))
  expect_null(attr(res, "class"))
  expect_true(all(vapply(res, function(column) is.null(names(column)), TRUE)))
  expect_identical(res$ascii, c("example.com", NA, NA))
  expect_identical(res$valid, c(TRUE, NA, FALSE))
  expect_identical(lengths(routine("host_check_cpp", character(0), "16.0.0", TRUE, TRUE, TRUE,
                                   TRUE)),
                   c(ascii = 0L, unicode = 0L, valid = 0L, error_code = 0L, error_label = 0L,
                     display = 0L, display_rule = 0L))
  expect_identical(names(routine("host_to_unicode_cpp", x, "17.0.0", FALSE, FALSE, FALSE, TRUE,
                                 TRUE)),
                   names(x))
})

test_that("the registered routines are the only entry points", {
  routines <- getDLLRegisteredRoutines("ravelin")$.Call
  expect_identical(
    vapply(routines, function(r) r$name, ""),
    paste0("_ravelin_", c("puny_encode_cpp", "puny_decode_cpp", "validate_domain_cpp",
                          "backend_info_cpp", "compare_backends_cpp", "host_normalize_cpp",
                          "normalization_unicode_version_cpp", "unicode_versions_cpp",
                          "host_to_unicode_cpp", "host_check_cpp", "host_normalize_url_cpp",
                          "host_skeleton_cpp", "url_host_cpp")),
    ignore_attr = TRUE)
  expect_identical(vapply(routines, function(r) r$numParameters, 0L),
                   c(2L, 2L, 2L, 0L, 3L, 5L, 0L, 0L, 7L, 6L, 5L, 6L, 1L), ignore_attr = TRUE)
})
