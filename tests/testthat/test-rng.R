# The functions are pure: they neither read nor write R's random number
# state, so that parallel frameworks that watch it (future) see no draw.

test_that("no function touches .Random.seed", {
  run_fresh <- function() {
    rscript <- file.path(R.home("bin"), "Rscript")
    lib <- dirname(system.file(package = "ravelin"))
    code <- sprintf(paste(
      "library(ravelin, lib.loc = %s)",
      "x <- c('B\\u00fccher.DE', 'a..b', NA)",
      "invisible(list(host_normalize(x), host_to_unicode(x), host_check(x), puny_encode(x),",
      "  puny_decode(x), validate_domain(x), compare_backends(x), backend_info(), unicode_versions()))",
      "cat(exists('.Random.seed', envir = globalenv()))", sep = "\n"), deparse(lib))
    script <- tempfile(fileext = ".R")
    on.exit(unlink(script))
    writeLines(code, script)
    system2(rscript, c("--vanilla", shQuote(script)), stdout = TRUE)
  }
  expect_identical(run_fresh(), "FALSE")
})
