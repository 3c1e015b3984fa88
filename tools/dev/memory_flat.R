# Calls every exported function a million times (CALLS, by default 1e6) on
# single elements drawn from mixed valid and invalid input, and reports R's memory and the process's resident size before
# and after. Memory that grows with the number of calls is a leak: the run
# fails when the resident size grows by more than LIMIT_MB (default 8) from
# the first half of the calls to the second, or R's own heap by more than
# 1 MB.
#
# The calls that end in an R error (strict conversion, an unknown Unicode
# version) run CALLS / 10 times: each R error costs about a millisecond, most
# of it Rcpp recording the C++ stack for the condition.
#
# Run through `make memcheck`, which installs the package into build/rlib.
suppressPackageStartupMessages(library(ravelin))

calls <- as.numeric(Sys.getenv("CALLS", "1e6"))
limit_mb <- as.numeric(Sys.getenv("LIMIT_MB", "8"))

inputs <- c(
  "example.com", "Bücher.DE", "faß.de", "xn--bcher-kva.de", "XN--FA-HIA.DE",
  "xn--bcher-KVA.de", "xn---tda.de", "xn--abc-.de", "xn--", "xn--9.com",
  "xn--99999999999999999999.com", "xn--en32g", "a..b", ".", "", "-a.com",
  "a_b.example", "abc.\u05d0", "123.\u05d0", "\u0628\u200c\u0627",
  paste0("a", strrep("\u0301\u0327", 20)), "http://example.com/",
  "example.com:8080", "\u2488.com", strrep("a", 64), "\xff\xfe", NA
)
n_inputs <- length(inputs)

# After a full collection, so that garbage R has not yet collected does not
# count as growth.
rss_mb <- function() {
  invisible(gc(full = TRUE))
  status <- readLines("/proc/self/status")
  as.numeric(sub("[^0-9]*([0-9]+).*", "\\1", grep("^VmRSS:", status, value = TRUE))) / 1024
}
r_heap_mb <- function() {
  g <- gc()
  sum(g[, 2L])  # the "(Mb)" column of used memory
}

quietly <- function(expr) tryCatch(expr, error = function(e) NULL)

functions <- list(
  puny_encode = function(x) puny_encode(x),
  puny_encode_strict = function(x) quietly(puny_encode(x, strict = TRUE)),
  puny_decode = function(x) puny_decode(x),
  puny_decode_strict = function(x) quietly(puny_decode(x, strict = TRUE)),
  validate_domain = function(x) validate_domain(x),
  host_normalize = function(x) host_normalize(x, unicode_version = "16.0.0",
                                              check_hyphens = TRUE),
  host_normalize_bad_version = function(x) quietly(host_normalize(x, unicode_version = "1.0")),
  compare_backends = function(x) compare_backends(x, "decode_domain"),
  url_host = function(x) url_host(x),
  backend_info = function(x) backend_info(),
  unicode_versions = function(x) unicode_versions(),
  normalization_unicode_version = function(x) normalization_unicode_version()
)

run <- function(f, count) {
  for (i in seq_len(count)) f(inputs[[(i - 1) %% n_inputs + 1]])
}

# Each function runs in eight chunks; the resident size is read after each.
# A leak grows it with every call, so the median of the last four readings
# would exceed that of the first four by the leaked bytes times half the
# calls; R's and malloc's own pools only swing up and down.
failed <- FALSE
cat(sprintf("%-30s %9s %12s %12s %10s %8s\n", "function", "calls", "rss 1st half",
            "rss 2nd half", "R heap", "seconds"))
for (name in names(functions)) {
  f <- functions[[name]]
  count <- if (endsWith(name, "_strict") || endsWith(name, "_bad_version")) calls / 10 else calls
  run(f, min(count, 10000))  # warm-up: caches, symbol lookups, R's own pools
  heap0 <- r_heap_mb()
  readings <- numeric(8)
  took <- system.time(for (chunk in 1:8) {
    run(f, count / 8)
    readings[chunk] <- rss_mb()
  })[["elapsed"]]
  heap1 <- r_heap_mb()
  first <- median(readings[1:4])
  second <- median(readings[5:8])
  flat <- second - first <= limit_mb && heap1 - heap0 <= 1
  if (!flat) failed <- TRUE
  cat(sprintf("%-30s %9d %10.1fMB %10.1fMB %+8.2fMB %8.1f%s\n", name, as.integer(count), first,
              second, heap1 - heap0, took, if (flat) "" else "  GROWS"))
}
cat(sprintf("%g calls of each function (%g of those that raise R errors)\n", calls, calls / 10))
if (failed) {
  cat("memory grew with the number of calls\n")
  quit(status = 1)
}
cat("memory stayed flat\n")
