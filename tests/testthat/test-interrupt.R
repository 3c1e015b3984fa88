# The signal goes to a child R process, which reports what it saw.
run_interrupted <- function(lines) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c("suppressPackageStartupMessages(library(ravelin))", lines), script)
  system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdout = TRUE,
          env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
}

test_that("an interrupted call unwinds, and the next call is right", {
  skip_on_os("windows")
  out <- run_interrupted(c(
    "x <- rep(c('b\\u00fccher.de', '-bad.example', 'xn--abc-.de', 'Example.COM'), 5e5)",
    "system(sprintf(\"sh -c 'sleep 0.3; kill -INT %d'\", Sys.getpid()), wait = FALSE)",
    "seen <- tryCatch({ for (k in 1:200) host_normalize(x); 'finished' },",
    "                 interrupt = function(e) 'interrupted')",
    "res <- host_normalize(c('B\\u00fccher.DE', '-bad.example', NA))",
    "val <- validate_domain(c('b\\u00fccher.de', 'xn--abc-.de'))",
    "cat(seen, identical(res, c('xn--bcher-kva.de', '-bad.example', NA)),",
    "    identical(val$error_code, c(NA, 'domain_label_hyphen')), '\\n')"
  ))
  expect_identical(out, "interrupted TRUE TRUE ")
})

test_that("an interrupt lands inside one long element", {
  skip_on_os("windows")
  # One host of 3 million "xn--" labels takes about a second to check; the
  # signal comes 0.2 s in. Had the call waited for the element, the wait
  # would be most of the call.
  out <- run_interrupted(c(
    "x <- strrep('xn--bcher-kva.', 3e6)",
    "whole <- system.time(expected <- host_check(x))[['elapsed']]",
    "stamp <- tempfile()",
    "system(sprintf(\"sh -c 'sleep 0.2; date +%%s.%%N > %s; kill -INT %d'\", stamp,",
    "               Sys.getpid()), wait = FALSE)",
    "caught <- tryCatch({ host_check(x); NA }, interrupt = function(e) as.numeric(Sys.time()))",
    "for (i in 1:100) if (file.exists(stamp) && file.size(stamp) > 0) break else Sys.sleep(0.01)",
    "wait <- caught - as.numeric(readLines(stamp))",
    "cat(!is.na(wait), wait < whole / 4, identical(host_check(x), expected), '\\n')"
  ))
  expect_identical(out, "TRUE TRUE TRUE ")
})

test_that("long calls hand their own buffers back to the system", {
  skip_if_not(file.exists("/proc/self/status"))
  # glibc keeps freed blocks below its raised mmap threshold resident until a
  # trim, so the trim after a long element must come once the routine's own
  # buffers are freed: each later call on 8 MiB of labels used to leave its
  # 14 MiB output buffer resident, above the result R keeps in its heap.
  out <- run_interrupted(c(
    "rss <- function() {",
    "  status <- grep('^VmRSS:', readLines('/proc/self/status'), value = TRUE)",
    "  as.numeric(gsub('[^0-9]', '', status)) / 1024",
    "}",
    "x <- strrep('b\\u00fccher.', 2^20)",
    "invisible(puny_encode('b\\u00fccher.de'))",
    "invisible(gc(full = TRUE))",
    "before <- rss()",
    "for (i in 1:3) { r <- puny_encode(x); rm(r); invisible(gc(full = TRUE)) }",
    "cat(round(rss() - before), '\\n')"
  ))
  expect_lt(as.numeric(out), 15)
})
