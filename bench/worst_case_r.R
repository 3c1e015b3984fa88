# Every exported function that reads host names, called from R on single
# worst-case inputs of 1 MiB: the time of one call, fastest of ITERATIONS
# (default 15) and median. The inputs are the shapes of
# bench/bench_worst_case.cpp: long runs of marks, labels of distinct code
# points, joiners, many short labels, many "xn--" labels of the longest
# length the decoder takes or whose every code point the decoder puts in
# front, and a character that maps to six code points (U+3316).
#
# Beside each call, strings_ms is what R itself takes to make that call's
# result strings (those that are not its input), timed in the same run by a
# native routine compiled on the fly that makes strings of the same bytes.
# It grows with the result, not the input: 1 MiB of U+3316 has a Unicode
# form of 6 MiB, which R alone takes about 18 ms to make here. A call is
# marked when its fastest time, less strings_ms, passes 20 ms.
#
#   Rscript bench/worst_case_r.R [ITERATIONS]
#
# Run through `make worst-case`, which installs the package into build/rlib.
source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))),
                 "native.R"))
suppressPackageStartupMessages({
  library(ravelin)
  library(bench)
})

args <- commandArgs(trailingOnly = TRUE)
iterations <- if (length(args) >= 1L) as.integer(args[[1L]]) else 15L
size <- 2^20
limit_ms <- 20

u <- function(...) intToUtf8(c(...))
# head, then unit repeated while the text stays within size bytes.
fill <- function(head, unit) {
  n <- (size - nchar(head, "bytes")) %/% nchar(unit, "bytes")
  paste0(head, strrep(unit, n))
}
# Supplementary-plane CJK ideographs, four bytes each, all different.
distinct <- intToUtf8(0x20000 + seq_len(size %/% 4) %% 0xA6E0)
ace <- paste0("xn--", strrep("a", 1020))
# CJK ideographs in falling order, as many as a 1024-byte "xn--" label holds:
# the decoder puts each one in front of all the others.
front_label <- function() {
  best <- NULL
  for (count in seq_len(1020)) {
    label <- host_normalize(intToUtf8(0x4E00 + rev(seq_len(count)) - 1L))
    if (nchar(label, "bytes") > 1024) return(best)
    best <- label
  }
}
front <- front_label()

inputs <- list(
  "marks" = fill("a", u(0x301, 0x327)),
  "distinct code points" = distinct,
  "joiners" = fill(u(0x628), u(0x200C, 0x628)),
  "many labels" = fill("a", paste0(".", u(0xFC), "b.xn--bcher-kva")),
  "max-length xn-- labels" = fill(ace, paste0(".", ace)),
  "many xn-- labels" = fill("xn--bcher-kva", ".xn--bcher-kva"),
  "front-insertion xn-- labels" = fill(front, paste0(".", front)),
  "many Unicode labels" = fill(u(0x62, 0xFC, 0x63, 0x68, 0x65, 0x72), paste0(".", u(0x62, 0xFC, 0x63, 0x68, 0x65, 0x72))),
  "expansion" = fill("", u(0x3316))
)

calls <- list(
  "host_normalize" = function(x) host_normalize(x),
  "host_normalize(all checks)" = function(x) {
    host_normalize(x, check_hyphens = TRUE, use_std3_ascii_rules = TRUE, verify_dns_length = TRUE)
  },
  "host_to_unicode" = function(x) host_to_unicode(x),
  "host_check" = function(x) host_check(x),
  "host_skeleton" = function(x) host_skeleton(x),
  "host_to_unicode(safe)" = function(x) host_to_unicode(x, safe = TRUE),
  "url_host" = function(x) url_host(x),
  "puny_encode" = function(x) puny_encode(x),
  "puny_decode" = function(x) puny_decode(x),
  "validate_domain" = function(x) validate_domain(x),
  "compare_backends" = function(x) compare_backends(x)
)

# Makes each string anew, with one byte appended so that R's string cache
# cannot answer it: what R does for every result string a call creates.
floor_source <- '
#include <string.h>
#include <R.h>
#include <Rinternals.h>

SEXP floor_strings(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP s = STRING_ELT(x, i);
    int len = LENGTH(s);
    char* buffer = R_alloc(len + 1, 1);
    memcpy(buffer, CHAR(s), len);
    buffer[len] = \'~\';
    SET_STRING_ELT(out, i, mkCharLenCE(buffer, len + 1, CE_UTF8));
  }
  UNPROTECT(1);
  return out;
}
'
floor_strings <- native_routines(floor_source, "floor_strings")$floor_strings

# The strings of a result that a call had to make: those of its character
# vectors and columns that are not the input, each once.
made_strings <- function(result, x) {
  parts <- if (is.list(result)) Filter(is.character, unclass(result)) else list(result)
  made <- unique(unlist(lapply(parts, unname), use.names = FALSE))
  made[!is.na(made) & made != x]
}

rows <- list()
for (input in names(inputs)) {
  x <- inputs[[input]]
  for (call in names(calls)) {
    f <- calls[[call]]
    made <- made_strings(f(x), x)
    timing <- bench::mark(f(x), .Call(floor_strings, made), iterations = iterations,
                          check = FALSE, filter_gc = FALSE)
    times <- as.numeric(timing$time[[1]]) * 1000
    rows[[length(rows) + 1L]] <- data.frame(
      input = input, call = call, bytes = nchar(x, "bytes"),
      fastest_ms = min(times), median_ms = stats::median(times),
      strings_ms = min(as.numeric(timing$time[[2]]) * 1000)
    )
  }
}
table <- do.call(rbind, rows)
beyond <- table$fastest_ms - table$strings_ms
table$over <- ifelse(beyond > limit_ms, "over 20 ms", "")
options(width = 200)
print(format(table, digits = 3), row.names = FALSE)
cat(sprintf("slowest call %.2f ms (fastest of %d), %.2f ms beyond its strings; %d over %g ms\n",
            max(table$fastest_ms), iterations, max(beyond), sum(table$over != ""), limit_ms))
quit(status = if (any(table$over != "")) 1L else 0L)
