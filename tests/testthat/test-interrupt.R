test_that("an interrupted call unwinds, and the next call is right", {
  skip_on_os("windows")
  # The signal goes to a child R process, which reports what it saw.
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressPackageStartupMessages(library(ravelin))",
    "x <- rep(c('b\\u00fccher.de', '-bad.example', 'xn--abc-.de', 'Example.COM'), 5e5)",
    "system(sprintf(\"sh -c 'sleep 0.3; kill -INT %d'\", Sys.getpid()), wait = FALSE)",
    "seen <- tryCatch({ for (k in 1:200) host_normalize(x); 'finished' },",
    "                 interrupt = function(e) 'interrupted')",
    "res <- host_normalize(c('B\\u00fccher.DE', '-bad.example', NA))",
    "val <- validate_domain(c('b\\u00fccher.de', 'xn--abc-.de'))",
    "cat(seen, identical(res, c('xn--bcher-kva.de', '-bad.example', NA)),",
    "    identical(val$error_code, c(NA, 'domain_label_hyphen')), '\\n')"
  ), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdout = TRUE,
                 env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
  expect_identical(out, "interrupted TRUE TRUE ")
})
