# The contract of the native routines with any R caller: argument
# conversion, the condition classes of errors, and the result shapes.

rcpp_error <- c("Rcpp::exception", "C++Error", "error", "condition")
not_compatible <- c("Rcpp::not_compatible", "C++Error", "error", "condition")
url_message <- paste0("input looks like a URL, not a domain label; ",
                      "extract the host first (e.g. ravelin::url_host())")

# The eight routines registered for any R caller, each called by its
# registered name: a value, or an error's message and class vector.
registered <- list(
  # Encoding and decoding: names dropped, NA kept, case and a final dot kept.
  list("puny_encode_cpp", list(c(a = "b\u00fccher.de", b = NA, c = "Example.COM."), FALSE),
       value = c("xn--bcher-kva.de", NA, "Example.COM.")),
  list("puny_decode_cpp", list(c(a = "xn--bcher-kva.de", b = NA, c = "plain.example."), TRUE),
       value = c("b\u00fccher.de", NA, "plain.example.")),
  list("puny_encode_cpp", list(c("", "a..b", "https://b\u00fccher.de/x", "xn--9.com", "\xff.de"),
                               FALSE),
       value = rep(NA_character_, 5)),
  list("puny_decode_cpp", list(c("xn--bcher-KVA.de", "example.com:8080"), FALSE),
       value = c("b\u00fccher.de", NA)),
  # Only the input is tested for the URL shape here.
  list("puny_encode_cpp", list("\u00fc:b", FALSE), value = "xn--:b-wka"),
  list("puny_decode_cpp", list("xn--:b-wka", FALSE), value = NA_character_),
  # Strict: the first failing element ends the call with Rcpp's error.
  list("puny_encode_cpp", list(c("ok.de", "", "a..b"), TRUE),
       error = "Error encoding domain: Domain name cannot be empty", class = rcpp_error),
  list("puny_decode_cpp", list(c(x = "ok.de", y = "xn--bcher-KVA.de"), TRUE),
       error = "Error decoding domain: Invalid punycode label", class = rcpp_error),
  list("puny_encode_cpp", list("https://b\u00fccher.de/x", TRUE),
       error = paste("Error encoding domain:", url_message), class = rcpp_error),
  list("puny_decode_cpp", list(c("ok.de", NA), TRUE), value = c("ok.de", NA)),
  # Flags convert as Rcpp converts them: NA, 1L and 2.5 are true.
  list("puny_encode_cpp", list("", NA),
       error = "Error encoding domain: Domain name cannot be empty", class = rcpp_error),
  list("puny_decode_cpp", list("", 1L),
       error = "Error decoding domain: Domain name cannot be empty", class = rcpp_error),
  list("puny_encode_cpp", list("", 2.5),
       error = "Error encoding domain: Domain name cannot be empty", class = rcpp_error),
  list("puny_encode_cpp", list("", 0L), value = NA_character_),
  list("puny_encode_cpp", list("a", c(TRUE, FALSE)),
       error = "Expecting a single value: [extent=2].", class = not_compatible),
  list("puny_decode_cpp", list("a", "TRUE"),
       error = "Not compatible with requested type: [type=character; target=logical].",
       class = not_compatible),
  # Character arguments: other vectors through as.character(), NULL refused.
  list("puny_encode_cpp", list(c(12, NA), FALSE), value = c("12", NA)),
  list("puny_encode_cpp", list(NULL, FALSE),
       error = "Not compatible with STRSXP: [type=NULL].", class = not_compatible),

  # Validation: every outcome is data; the input is returned as it came.
  list("validate_domain_cpp", list(c(first = "example.com", second = NA, "", "-a.com", "a_b."),
                                   TRUE),
       value = list(
         domains = c(first = "example.com", second = NA, "", "-a.com", "a_b."),
         valid = c(TRUE, FALSE, FALSE, FALSE, FALSE),
         errors = list(character(0), "Domain is NA", "Domain name cannot be empty",
                       "Domain label cannot start or end with hyphen",
                       "ASCII domain labels may contain only letters, numbers and hyphens"),
         error_codes = list(character(0), "domain_na", "domain_empty", "domain_label_hyphen",
                            "ascii_domain_characters"))),
  list("validate_domain_cpp", list(c("-a.com", "a_b.", "a/b:c", "xn--9.com"), NA),
       value = list(
         domains = c("-a.com", "a_b.", "a/b:c", "xn--9.com"),
         valid = c(FALSE, FALSE, FALSE, FALSE),
         errors = list("Domain label cannot start or end with hyphen",
                       "ASCII domain labels may contain only letters, numbers and hyphens",
                       "ASCII domain labels may contain only letters, numbers and hyphens",
                       "Truncated punycode input"),
         error_codes = list("domain_label_hyphen", "ascii_domain_characters",
                            "ascii_domain_characters", "truncated_punycode_input"))),
  list("validate_domain_cpp", list(c("-a.com", "a_b.", "a/b:c", "xn--9.com"), FALSE),
       value = list(
         domains = c("-a.com", "a_b.", "a/b:c", "xn--9.com"),
         valid = c(TRUE, TRUE, TRUE, FALSE),
         errors = list(character(0), character(0), character(0), "Truncated punycode input"),
         error_codes = list(character(0), character(0), character(0),
                            "truncated_punycode_input"))),
  list("validate_domain_cpp", list(character(0), TRUE),
       value = list(domains = character(0), valid = logical(0), errors = list(),
                    error_codes = list())),
  list("validate_domain_cpp", list("a", c(TRUE, TRUE)),
       error = "Expecting a single value: [extent=2].", class = not_compatible),

  # The backends: the built-in one only; failures written as text.
  list("backend_info_cpp", list(), value = list(automatic = "fallback", has_libidn2 = FALSE)),
  list("compare_backends_cpp", list(c(x = "b\u00fccher.de", y = NA, z = ""), "encode_domain", 1L),
       value = list(available = FALSE,
                    fallback = c("xn--bcher-kva.de", NA, "__ERROR__: Domain name cannot be empty"),
                    libidn2 = rep(NA_character_, 3))),
  list("compare_backends_cpp", list(c("https://xn--bcher-kva.de/x", "xn--9"), "decode_domain",
                                    FALSE),
       value = list(available = FALSE,
                    fallback = c("https://xn--bcher-kva.de/x", "__ERROR__: Truncated punycode input"),
                    libidn2 = c(NA_character_, NA))),
  list("compare_backends_cpp", list(c("a", NA), "Encode_domain", FALSE),
       value = list(available = FALSE,
                    fallback = c("__ERROR__: Unknown backend comparison mode", NA),
                    libidn2 = c(NA_character_, NA))),
  list("compare_backends_cpp", list("a", NA_character_, FALSE),
       value = list(available = FALSE, fallback = "__ERROR__: Unknown backend comparison mode",
                    libidn2 = NA_character_)),
  list("compare_backends_cpp", list(character(0), "nope", FALSE),
       value = list(available = FALSE, fallback = character(0), libidn2 = character(0))),
  list("compare_backends_cpp", list("a", c("encode_domain", "decode_domain"), FALSE),
       error = "Expecting a single string value: [type=character; extent=2].",
       class = not_compatible),

  # Host normalisation: names kept, the three flags in order, plain UTS #46.
  list("host_normalize_cpp", list(c(a = "B\u00fccher.DE", b = NA, c = "a..b"), "17.0.0",
                                  FALSE, FALSE, FALSE),
       value = c(a = "xn--bcher-kva.de", b = NA, c = NA)),
  list("host_normalize_cpp", list(c("ab--c.example", "-a.example", "a_b.example",
                                    paste0(strrep("a", 64), ".example"),
                                    "evil.com\uff0fgoogle.com"), "16.0.0", FALSE, FALSE, FALSE),
       value = c("ab--c.example", "-a.example", "a_b.example",
                 paste0(strrep("a", 64), ".example"), "evil.com/google.com")),
  list("host_normalize_cpp", list(c("ab--c.example", "a_b.example"), "17.0.0", NA, FALSE, FALSE),
       value = c(NA_character_, "a_b.example")),
  list("host_normalize_cpp", list(c("ab--c.example", "a_b.example"), "17.0.0", FALSE, 2.5, FALSE),
       value = c("ab--c.example", NA)),
  list("host_normalize_cpp", list(paste0(strrep("a", 64), ".example"), "17.0.0", FALSE, FALSE, 1L),
       value = NA_character_),
  list("host_normalize_cpp", list(character(0), "17.0", FALSE, FALSE, FALSE),
       error = "Unsupported Unicode version: 17.0", class = rcpp_error),
  list("host_normalize_cpp", list(NA, " 17.0.0", FALSE, FALSE, FALSE),
       error = "Unsupported Unicode version:  17.0.0", class = rcpp_error),
  list("host_normalize_cpp", list("a", NA_character_, FALSE, FALSE, FALSE),
       error = "Unsupported Unicode version: NA", class = rcpp_error),
  list("host_normalize_cpp", list("a", 17, FALSE, FALSE, FALSE),
       error = "Expecting a single string value: [type=double; extent=1].",
       class = not_compatible),
  list("host_normalize_cpp", list("a", "17.0.0", FALSE, "no", FALSE),
       error = "Not compatible with requested type: [type=character; target=logical].",
       class = not_compatible),

  # The default version.
  list("normalization_unicode_version_cpp", list(), value = "17.0.0")
)

test_that("each registered routine keeps its contract", {
  for (case in registered) {
    outcome <- tryCatch(list(value = do.call(routine, c(case[[1]], case[[2]]))),
                        error = function(e) list(error = conditionMessage(e), class = class(e)))
    expected <- case[names(case) %in% c("value", "error", "class")]
    expect_identical(outcome, expected, label = paste(case[[1]], deparse(case[[2]])[1]))
  }
})

test_that("converted names are marked UTF-8 and library texts are left unmarked", {
  decoded <- routine("puny_decode_cpp", c("xn--bcher-kva.de", "example.com"), FALSE)
  expect_identical(Encoding(decoded), c("UTF-8", "unknown"))
  normalized <- routine("host_normalize_cpp", "\u00fc.de", "17.0.0", FALSE, FALSE, FALSE)
  expect_identical(Encoding(normalized), "unknown")
  compared <- routine("compare_backends_cpp", "xn--bcher-kva.de", "decode_domain", FALSE)
  expect_identical(Encoding(compared$fallback), "UTF-8")
  validated <- routine("validate_domain_cpp", c("-a", "b\u00fccher-.de"), TRUE)
  expect_identical(Encoding(unlist(validated[c("errors", "error_codes")])), rep("unknown", 4))
})

test_that("the version routines list versions the host routine accepts", {
  versions <- routine("unicode_versions_cpp")
  expect_identical(names(versions), c("version", "reported", "default"))
  expect_null(attr(versions, "class"))
  expect_identical(versions$reported, versions$version)
  expect_true(all(c("16.0.0", "17.0.0") %in% versions$version))
  expect_identical(versions$default, routine("normalization_unicode_version_cpp"))
  expect_true(versions$default %in% versions$version)
  expect_identical(Encoding(unlist(versions)), rep("unknown", length(unlist(versions))))
  for (version in versions$version) {
    expect_identical(routine("host_normalize_cpp", "B\u00fccher.de", version, FALSE, FALSE, FALSE),
                     "xn--bcher-kva.de")
  }
})

test_that("the R functions' conversions report a strict failure as data", {
  failed <- character(0)
  attr(failed, "failure") <- list(index = 2, code = "domain_empty",
                                  message = "Domain name cannot be empty")
  expect_identical(routine("puny_encode_or_failure_cpp", c("ok.de", "", "a..b"), TRUE), failed)
  res <- routine("puny_decode_or_failure_cpp", c(a = "ok.de", b = "https://xn--bcher-kva.de/"),
                 TRUE)
  expect_identical(attr(res, "failure"),
                   list(index = 2, code = "looks_like_url", message = url_message))
  expect_identical(routine("puny_encode_or_failure_cpp", c(a = "b\u00fccher.de", b = NA), FALSE),
                   c("xn--bcher-kva.de", NA))
})

test_that("the host routines check the version before the loop", {
  flags <- list(host_normalize_url_cpp = 3, host_to_unicode_cpp = 5, host_check_cpp = 4,
                host_skeleton_cpp = 4)
  level <- list(host_to_unicode_cpp = "moderate", host_check_cpp = "moderate")
  for (name in names(flags)) {
    for (version in c("17", "17.0", " 17.0.0", NA_character_)) {
      args <- c(list(character(0), version), as.list(rep(FALSE, flags[[name]])), level[[name]])
      e <- condition_of(do.call(routine, c(list(name), args)))
      expect_identical(class(e), rcpp_error)
      expect_identical(conditionMessage(e),
                       paste0("Unsupported Unicode version: ", if (is.na(version)) "NA" else version))
    }
  }
})

test_that("the host check routine returns eight unnamed columns", {
  x <- c(first = "Example.COM", second = NA, third = "xn--abc-.com")
  res <- routine("host_check_cpp", x, "17.0.0", FALSE, FALSE, FALSE, TRUE, "moderate")
  expect_identical(names(res), c("ascii", "unicode", "valid", "type", "error_code", "error_label",
                                 "display", "display_rule"))
  expect_null(attr(res, "class"))
  expect_true(all(vapply(res, function(column) is.null(names(column)), TRUE)))
  expect_identical(res$ascii, c("example.com", NA, NA))
  expect_identical(res$valid, c(TRUE, NA, FALSE))
  expect_identical(lengths(routine("host_check_cpp", character(0), "16.0.0", TRUE, TRUE, TRUE,
                                   TRUE, "high")),
                   c(ascii = 0L, unicode = 0L, valid = 0L, type = 0L, error_code = 0L,
                     error_label = 0L, display = 0L, display_rule = 0L))
  expect_identical(names(routine("host_to_unicode_cpp", x, "17.0.0", FALSE, FALSE, FALSE, TRUE,
                                 TRUE, "moderate")),
                   names(x))
})

test_that("the display routines refuse a level they do not know, before the loop", {
  for (level in c("strict", "High", "")) {
    for (call in list(
      quote(routine("host_to_unicode_cpp", character(0), "17.0.0", FALSE, FALSE, FALSE, TRUE,
                    TRUE, level)),
      quote(routine("host_check_cpp", character(0), "17.0.0", FALSE, FALSE, FALSE, TRUE, level))
    )) {
      e <- condition_of(eval(call))
      expect_identical(class(e), rcpp_error)
      expect_identical(conditionMessage(e), paste0("Unknown display level: ", level))
    }
  }
})

test_that("the eight routines are registered first, in order, with their arities", {
  routines <- getDLLRegisteredRoutines("ravelin")$.Call
  expect_identical(
    vapply(routines, function(r) r$name, ""),
    paste0("_ravelin_", c("puny_encode_cpp", "puny_decode_cpp", "validate_domain_cpp",
                          "backend_info_cpp", "compare_backends_cpp", "host_normalize_cpp",
                          "normalization_unicode_version_cpp", "unicode_versions_cpp",
                          "host_to_unicode_cpp", "host_check_cpp", "host_normalize_url_cpp",
                          "host_skeleton_cpp", "puny_encode_or_failure_cpp",
                          "puny_decode_or_failure_cpp", "host_lookalike_cpp", "host_site_part_cpp",
                          "host_parts_cpp", "suffix_list_parse_cpp", "suffix_list_info_cpp",
                          "url_host_cpp")),
    ignore_attr = TRUE)
  expect_identical(vapply(routines, function(r) r$numParameters, 0L),
                   c(2L, 2L, 2L, 0L, 3L, 5L, 0L, 0L, 8L, 7L, 5L, 6L, 2L, 2L, 11L, 11L, 10L, 2L, 1L, 1L),
                   ignore_attr = TRUE)
})
