# Strings reach the core as UTF-8 whatever the session's locale: each case
# runs in an R process of its own started under that locale.

# Runs `code` (ASCII only: bytes are written as escapes) in Rscript under
# the locale `env`, with this installed package, and returns what it prints.
run_in_locale <- function(env, code) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  lib <- dirname(system.file(package = "ravelin"))
  writeLines(c(sprintf("library(ravelin, lib.loc = %s)", deparse(lib)), code), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- suppressWarnings(system2(rscript, c("--vanilla", shQuote(script)), stdout = TRUE,
                                  stderr = TRUE, env = env))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0) stop(paste(c("subprocess failed:", out), collapse = "\n"))
  out
}

# What every locale must agree on. Results are printed as ASCII so that the
# comparison does not depend on how the locale prints text.
locale_cases <- c(
  'utf8_bytes <- c(a = "b\\xc3\\xbccher.de", b = "evil\\xff.com", c = NA)',
  'latin1 <- "B\\xfccher.DE"; Encoding(latin1) <- "latin1"',
  'show <- function(x) cat(paste(ifelse(is.na(x), "NA", enc2native(iconv(x, "UTF-8", "ASCII", sub = "Unicode"))), collapse = " "), "\\n")',
  'show(l10n_info()$codeset)',
  'show(host_normalize(utf8_bytes))',
  'show(host_to_unicode(utf8_bytes))',
  'show(puny_encode(utf8_bytes))',
  'show(validate_domain(utf8_bytes)$error_code)',
  'show(host_check(utf8_bytes)$error_code)',
  'show(c(host_normalize(latin1), host_to_unicode(latin1), puny_encode(latin1), validate_domain(latin1)$valid))'
)
locale_expected <- c(
  "xn--bcher-kva.de NA NA ",
  "b<U+00FC>cher.de NA NA ",
  "xn--bcher-kva.de NA NA ",
  "NA invalid_utf8_sequence domain_na ",
  "NA invalid_utf8 NA ",
  "xn--bcher-kva.de b<U+00FC>cher.de xn--Bcher-kva.DE TRUE "
)

find_locale <- function(pattern) {
  available <- tryCatch(suppressWarnings(system2("locale", "-a", stdout = TRUE, stderr = FALSE)),
                        error = function(e) character(0))
  grep(pattern, available, ignore.case = TRUE, value = TRUE)
}

test_that("in a C locale, unmarked bytes reach the core as they are, never as <xx> text", {
  skip_on_os("windows")
  out <- run_in_locale(c("LC_ALL=C", "LANG=C"), locale_cases)
  expect_identical(out[-1], locale_expected)
  # The R wrapper used to turn these bytes into "b<c3><bc>cher.de" and
  # "evil<ff>.com", which pass as names.
  out <- run_in_locale(c("LC_ALL=POSIX"), c(
    'x <- c("b\\xc3\\xbccher.de", "evil\\xff.com")',
    'cat(is.na(host_normalize(x)), is.na(puny_decode(x)), validate_domain(x)$valid, "\\n")'))
  expect_identical(out, "FALSE TRUE FALSE TRUE TRUE FALSE ")
})

test_that("in a UTF-8 locale, the same bytes give the same answers", {
  skip_on_os("windows")
  utf8 <- find_locale("^(C|en_US)\\.utf-?8$")
  skip_if(length(utf8) == 0L, "no C.UTF-8 or en_US.UTF-8 locale on this system")
  out <- run_in_locale(c(paste0("LC_ALL=", utf8[[1L]])), locale_cases)
  expect_identical(out[-1], locale_expected)
})

test_that("in a Latin-1 locale, unmarked strings are translated from Latin-1", {
  skip_on_os("windows")
  env <- NULL
  latin1 <- find_locale("\\.(iso-?8859-?1|latin-?1)$")
  if (length(latin1) > 0L) {
    env <- paste0("LC_ALL=", latin1[[1L]])
  } else if (nzchar(Sys.which("localedef")) && dir.exists("/usr/share/i18n/locales")) {
    # glibc reads locales from LOCPATH too: build one there for this test.
    dir <- tempfile("locales")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    built <- suppressWarnings(system2("localedef", c("-i", "en_US", "-f", "ISO-8859-1",
                                                     shQuote(file.path(dir, "en_US.ISO-8859-1"))),
                                      stdout = FALSE, stderr = FALSE))
    if (dir.exists(file.path(dir, "en_US.ISO-8859-1"))) {
      env <- c(paste0("LOCPATH=", dir), "LC_ALL=en_US.ISO-8859-1")
    }
  }
  skip_if(is.null(env), "no Latin-1 locale on this system, and none could be built with localedef")
  out <- run_in_locale(env, c(locale_cases,
    # Native strings here are Latin-1: the byte 0xfc is "\u00fc".
    'native <- "B\\xfccher.DE"; Encoding(native) <- "unknown"',
    'show(c(Encoding(native), host_normalize(native), puny_encode(tolower(native)), host_check(native)$unicode))'))
  expect_identical(out[[1L]], "ISO-8859-1 ")
  # Unmarked bytes are Latin-1 text here: "b\xc3\xbccher.de" is
  # "b\u00c3\u00bccher.de" and "evil\xff.com" is "evil\u00ff.com", both valid.
  expect_identical(out[[2L]], "xn--b14cher-xwa2143e.de xn--evil-jsa.com NA ")
  expect_identical(out[[7L]], locale_expected[[6L]])
  expect_identical(out[[8L]], "unknown xn--bcher-kva.de xn--bcher-kva.de b<U+00FC>cher.de ")
})
