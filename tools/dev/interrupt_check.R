# Interrupts every long routine the way Ctrl-C does and reports what it cost.
#
# For each function, on N elements (default 3e6) and then on one element of
# ELEMENT_MIB MiB (default 100), where the interrupt must land inside the
# element (either set to 0 leaves those calls out): one whole call for the
# reference result and its time, then CALLS (default 20) calls each
# interrupted by a SIGINT that a background shell sends to this R process
# DELAY seconds (default 0.3) after the call starts. Prints the latency of
# each interrupt (from the signal to the interrupt condition reaching R
# code), R's heap after gc() and the resident size before and after the
# interrupted calls, and whether the next whole call gives the reference
# result. FUNCTIONS (comma-separated) runs some of the functions only. Fails
# when a latency passes 0.5 s, memory grows by more than LIMIT_MB (default
# 8), a call was not interrupted or a result changed.
#
# Unix only (kill, /proc/self/status). Run with the package installed, e.g.
#   R CMD INSTALL --library=build/rlib . && R_LIBS=build/rlib Rscript tools/dev/interrupt_check.R
suppressPackageStartupMessages(library(ravelin))

n <- as.numeric(Sys.getenv("N", "3e6"))
element_mib <- as.numeric(Sys.getenv("ELEMENT_MIB", "100"))
calls <- as.integer(Sys.getenv("CALLS", "20"))
delay <- as.numeric(Sys.getenv("DELAY", "0.3"))
limit_mb <- as.numeric(Sys.getenv("LIMIT_MB", "8"))
max_latency <- 0.5

rss_mb <- function() {
  status <- readLines("/proc/self/status")
  as.numeric(sub("[^0-9]*([0-9]+).*", "\\1", grep("^VmRSS:", status, value = TRUE))) / 1024
}
heap_mb <- function() sum(gc(full = TRUE)[, 2L])

# Mixed names: valid and invalid, ASCII and not, Punycode good and bad, URLs.
set.seed(16)
pool <- c(
  "example.com", "www.Example.ORG", "b\u00fccher.de", "xn--bcher-kva.de", "xn--bcher-KVA.de",
  "-bad.example", "a_b.example", paste0(strrep("a", 64), ".com"), "xn--abc-.de", "a..b",
  "https://example.com/path", "fa\u00df.de", "\u4e2d\u6587.\u4e2d\u56fd", "xn--fiqs8s.xn--fiqz9s",
  "xn--zz9999999999.com", "caf\u00e9.fr", ""
)
names_in <- paste0("h", seq_len(n) %% 1000, sample(pool, n, replace = TRUE))
unicode_in <- paste0("h", seq_len(n) %% 1000, sample(pool[c(3, 12, 13, 16)], n, replace = TRUE))
ace_in <- puny_encode(unicode_in)

cases <- list(
  validate_domain = function() validate_domain(names_in),
  puny_encode = function() puny_encode(unicode_in),
  puny_decode = function() puny_decode(ace_in),
  host_normalize = function() host_normalize(names_in),
  host_to_unicode = function() host_to_unicode(names_in),
  host_check = function() host_check(names_in),
  host_skeleton = function() host_skeleton(names_in)
)

# One element each, of the shape that keeps the function longest on it:
# names of many labels, "xn--" labels to decode, and a character that maps to
# six (U+3316), which makes one label of twice as many code points as bytes.
fill <- function(unit) strrep(unit, element_mib * 2^20 %/% nchar(unit, "bytes"))
long_names <- function() fill("a.")
long_unicode <- function() fill("b\u00fccher.")
long_ace <- function() fill("xn--bcher-kva.")
long_expansion <- function() fill("\u3316")
single_cases <- list(
  validate_domain = list(long_names, function(x) validate_domain(x, strict = FALSE)),
  puny_encode = list(long_unicode, function(x) puny_encode(x)),
  puny_decode = list(long_ace, function(x) puny_decode(x)),
  host_normalize = list(long_expansion, function(x) host_normalize(x)),
  host_to_unicode = list(long_ace, function(x) host_to_unicode(x)),
  host_check = list(long_ace, function(x) host_check(x)),
  host_skeleton = list(long_ace, function(x) host_skeleton(x))
)

# Runs f, with a SIGINT sent to this process delay seconds after the start;
# answers the seconds from the signal to the interrupt condition, or NA when
# the call ended first (then waits for the signal, so that it cannot land in
# the next call).
interrupted_call <- function(f) {
  stamp <- tempfile()
  on.exit(unlink(stamp))
  system(sprintf("sh -c 'sleep %s; date +%%s.%%N > %s; kill -INT %d'", delay, stamp,
                 Sys.getpid()), wait = FALSE)
  caught <- tryCatch({
    f()
    NA_real_
  }, interrupt = function(e) as.numeric(Sys.time()))
  if (is.na(caught)) {
    tryCatch(Sys.sleep(delay + 1), interrupt = function(e) NULL)
    return(NA_real_)
  }
  for (i in 1:50) if (file.exists(stamp) && file.size(stamp) > 0) break else Sys.sleep(0.01)
  caught - as.numeric(readLines(stamp))
}

# FUNCTIONS (comma-separated) limits the run to some of them.
only <- strsplit(Sys.getenv("FUNCTIONS", paste(names(cases), collapse = ",")), ",")[[1L]]
runs <- lapply(names(cases)[names(cases) %in% only & n > 0], function(name) {
  list(name = name, input = sprintf("%g elements", n), f = cases[[name]])
})
if (element_mib > 0) {
  for (name in names(single_cases)[names(single_cases) %in% only]) {
    local({
      case <- single_cases[[name]]
      x <- NULL
      # Built at the first call, so that only one long input lives at a time.
      runs[[length(runs) + 1L]] <<- list(
        name = name, input = sprintf("one element of %g MiB", element_mib),
        f = function() {
          if (is.null(x)) x <<- case[[1L]]()
          case[[2L]](x)
        },
        done = function() x <<- NULL
      )
    })
  }
}

failed <- FALSE
rows <- list()
for (run in runs) {
  name <- run$name
  f <- run$f
  whole <- system.time(reference <- f())[["elapsed"]]
  heap_before <- heap_mb()
  rss_before <- rss_mb()
  latency <- vapply(seq_len(calls), function(i) interrupted_call(f), numeric(1))
  heap_after <- heap_mb()
  rss_after <- rss_mb()
  same <- identical(f(), reference)
  rm(reference)
  if (!is.null(run$done)) run$done()
  ok <- !anyNA(latency) && max(latency) <= max_latency && same &&
    heap_after - heap_before <= limit_mb && rss_after - rss_before <= limit_mb
  failed <- failed || !ok
  rows[[length(rows) + 1L]] <- data.frame(
    "function" = name, input = run$input, whole_s = round(whole, 2),
    latency_min_ms = round(1000 * min(latency), 1),
    latency_median_ms = round(1000 * stats::median(latency), 1),
    latency_max_ms = round(1000 * max(latency), 1),
    heap_before_mb = round(heap_before, 1), heap_after_mb = round(heap_after, 1),
    rss_before_mb = round(rss_before, 1), rss_after_mb = round(rss_after, 1),
    next_call_same = same, ok = ok, check.names = FALSE
  )
  cat(sprintf("%s, %s: latencies (ms) %s\n", name, run$input,
              paste(round(1000 * latency), collapse = " ")))
}
cat(sprintf("\n%d interrupted calls of each function and input, SIGINT %.1f s after the start\n",
            calls, delay))
print(do.call(rbind, rows), row.names = FALSE)
if (failed) {
  cat("FAILED: an interrupt was late or missed, memory grew, or a result changed\n")
  quit(status = 1)
}
