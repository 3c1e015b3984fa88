# R-level benchmark on vectors of one million hosts per class, with urltools
# doing the same jobs on the same vectors where it can, adaR taking the hosts
# of a million URLs as url_host() and host_normalize() do, and floors from a
# trivial native routine compiled on the fly: one that hands back each input
# string itself, and one that creates each result string from the input's
# bytes (what any routine returning strings pays, however little it computes).
#
#   Rscript bench/bench_r.R CORPUS_FOLDER [ITERATIONS] [CORE_TIMES]
#
# CORPUS_FOLDER holds the files of bench/make_corpus.py (run with
# --count 1000000). Figures are medians in nanoseconds per element. CORE_TIMES,
# written by bench/peer_table.py, holds the C++ core's own ns per host, for
# the goal that R adds to the core no more than its cost on plain hosts.

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1L) stop("usage: Rscript bench/bench_r.R CORPUS_FOLDER [ITERATIONS]")
folder <- args[[1L]]
iterations <- if (length(args) >= 2L) as.integer(args[[2L]]) else 5L
core_times <- if (length(args) >= 3L && file.exists(args[[3L]])) {
  read.table(args[[3L]], col.names = c("form", "class", "ns"), stringsAsFactors = FALSE)
}

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))),
                 "native.R"))
suppressPackageStartupMessages({
  library(ravelin)
  library(bench)
})
has_urltools <- requireNamespace("urltools", quietly = TRUE)

read_class <- function(name) {
  readLines(file.path(folder, paste0(name, ".txt")), encoding = "UTF-8")
}
classes <- c("ascii_lower", "ascii_mixed", "idn_unicode", "idn_ace")

floor_source <- '
#include <string.h>
#include <R.h>
#include <Rinternals.h>

SEXP floor_identity(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; i++) SET_STRING_ELT(out, i, STRING_ELT(x, i));
  UNPROTECT(1);
  return out;
}

/* New strings, as a routine whose results are not yet in the string cache makes
   them: each input with one byte appended, so that R allocates and caches
   every one, as it must for a Unicode form it has not seen. */
SEXP floor_mknew(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(allocVector(STRSXP, n));
  char buffer[4096];
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP s = STRING_ELT(x, i);
    int len = LENGTH(s);
    if (s == NA_STRING || len >= (int) sizeof buffer - 1) {
      SET_STRING_ELT(out, i, s);
      continue;
    }
    memcpy(buffer, CHAR(s), len);
    buffer[len] = \'~\';
    SET_STRING_ELT(out, i, mkCharLenCE(buffer, len + 1, CE_UTF8));
  }
  UNPROTECT(1);
  return out;
}

SEXP floor_mkchar(SEXP x) {
  R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP s = STRING_ELT(x, i);
    SET_STRING_ELT(out, i, s == NA_STRING ? NA_STRING : mkCharLenCE(CHAR(s), LENGTH(s), CE_UTF8));
  }
  UNPROTECT(1);
  return out;
}
'
floors <- native_routines(floor_source, c("floor_identity", "floor_mkchar", "floor_mknew"))
floor_identity <- floors$floor_identity
floor_mkchar <- floors$floor_mkchar
floor_mknew <- floors$floor_mknew

ns_per_element <- function(expr_fun, x, runs = iterations) {
  force(x)
  expr_fun(x)  # warm up: first touches of the strings and the tables
  m <- bench::mark(expr_fun(x), iterations = runs, check = FALSE,
                   memory = FALSE, filter_gc = FALSE, time_unit = "s")
  as.numeric(m$median) * 1e9 / length(x)
}
verdict <- function(ratio, goal) if (!is.na(ratio) && ratio <= goal) "ok" else "MISS"

jobs <- list(
  list("floor: same string", function(x) .Call(floor_identity, x), classes),
  list("floor: new string", function(x) .Call(floor_mkchar, x), classes),
  list("floor: uncached string", function(x) .Call(floor_mknew, x), classes),
  list("host_normalize", function(x) host_normalize(x), classes),
  list("host_to_unicode", function(x) host_to_unicode(x), classes),
  list("host_check", function(x) host_check(x), classes),
  list("host_skeleton", function(x) host_skeleton(x), c("idn_unicode", "idn_ace")),
  list("host_to_unicode safe", function(x) host_to_unicode(x, safe = TRUE), classes),
  list("host_to_unicode safe high", function(x) host_to_unicode(x, safe = TRUE, level = "high"),
       c("idn_unicode", "idn_ace")),
  list("puny_encode", function(x) puny_encode(x), c("ascii_lower", "idn_unicode")),
  list("urltools::puny_encode", function(x) urltools::puny_encode(x),
       c("ascii_lower", "idn_unicode")),
  list("puny_decode", function(x) puny_decode(x), c("ascii_lower", "idn_ace")),
  list("urltools::puny_decode", function(x) urltools::puny_decode(x),
       c("ascii_lower", "idn_ace")),
  list("validate_domain", function(x) validate_domain(x), c("ascii_lower", "idn_unicode", "idn_ace"))
)
if (!has_urltools) jobs <- Filter(function(j) !startsWith(j[[1L]], "urltools::"), jobs)

# R grows its heap over the first large allocations of a session; the
# figures are taken after that, or the first ones would carry it.
warm <- read_class(classes[[1L]])
for (k in 1:3) invisible(.Call(floor_identity, warm))
rm(warm)

# One class in memory at a time, so that every collection R makes during a
# run scans about the same heap.
peer_of <- c(puny_encode = "urltools::puny_encode", puny_decode = "urltools::puny_decode")
results <- list()
agrees <- list()
for (cls in classes) {
  hosts <- read_class(cls)
  n_hosts <- length(hosts)
  invisible(gc())
  for (job in jobs) {
    if (!(cls %in% job[[3L]])) next
    results[[length(results) + 1L]] <- data.frame(
      job = job[[1L]], class = cls, ns = ns_per_element(job[[2L]], hosts),
      stringsAsFactors = FALSE)
    # urltools reports failures its own way, so only the share of equal
    # results is shown.
    if (job[[1L]] %in% names(peer_of) && has_urltools) {
      ours <- job[[2L]](hosts)
      theirs <- get(sub("urltools::", "", peer_of[[job[[1L]]]]), asNamespace("urltools"))(hosts)
      agrees[[paste(job[[1L]], cls)]] <- sprintf("%.1f%%", 100 * mean(ours == theirs, na.rm = TRUE))
      rm(ours, theirs)
    }
  }
  rm(hosts)
}

# url_host() against urltools::domain() on one million URLs made from the
# hosts of a class: schemes in either case or none, some with userinfo, a
# port, an IPv6 literal in place of the host, paths, queries and fragments.
# Seeded, so every run times the same URLs.
make_urls <- function(hosts) {
  set.seed(16L)
  n <- length(hosts)
  pick <- function(values, prob) sample(values, n, replace = TRUE, prob = prob)
  scheme <- pick(c("https://", "http://", "HTTPS://", "ftp://", "wss://", "//", ""),
                 c(50, 20, 3, 3, 2, 2, 20))
  userinfo <- ifelse(runif(n) < 0.05, "user:secret@", "")
  host <- ifelse(runif(n) < 0.02, sprintf("[2001:db8::%x]", seq_len(n) %% 65536L), hosts)
  port <- ifelse(runif(n) < 0.10, pick(c(":80", ":443", ":8080", ":8443"), NULL), "")
  path <- pick(c("", "/", "/index.html", "/a/b/c.php?id=42&lang=de", "/search?q=shoes#top",
                 "?utm_source=newsletter", "/wiki/Main_Page"), c(15, 20, 15, 15, 10, 10, 15))
  paste0(scheme, userinfo, host, port, path)
}
url_sets <- c(urls_ascii = "ascii_mixed", urls_idn = "idn_unicode")
url_jobs <- list(
  list("floor: same string", function(x) .Call(floor_identity, x)),
  list("floor: new string", function(x) .Call(floor_mkchar, x)),
  list("url_host", function(x) url_host(x)),
  list("urltools::domain", function(x) urltools::domain(x))
)
if (!has_urltools) url_jobs <- Filter(function(j) !startsWith(j[[1L]], "urltools::"), url_jobs)
peer_of <- c(peer_of, url_host = "urltools::domain")
# urltools lowers ASCII letters and drops the brackets of IPv6 literals;
# url_host() keeps the host as written.
as_urltools_writes <- function(hosts) {
  gsub("^\\[|\\]$", "", chartr(paste(LETTERS, collapse = ""), paste(letters, collapse = ""), hosts))
}
for (set in names(url_sets)) {
  urls <- make_urls(read_class(url_sets[[set]]))
  invisible(gc())
  for (job in url_jobs) {
    results[[length(results) + 1L]] <- data.frame(
      job = job[[1L]], class = set, ns = ns_per_element(job[[2L]], urls),
      stringsAsFactors = FALSE)
  }
  if (has_urltools) {
    same <- as_urltools_writes(url_host(urls)) == urltools::domain(urls)
    agrees[[paste("url_host", set)]] <- sprintf("%.1f%%", 100 * mean(same, na.rm = TRUE))
    rm(same)
  }
  rm(urls)
}
# host_normalize(url_host(urls)) against adaR::ada_get_hostname(), a parser
# of the URL Standard, on one million URLs with a web scheme (adaR reads no
# URL without one): hosts of every class, some upper case, with userinfo and
# ports, and a percent or two each of the shapes whose hosts need more than
# mapping (more than real URLs hold, so that each shows in the agreement):
# IPv4 and IPv6 literals, percent escapes, a trailing dot or ideographic full
# stop, an empty label. Each URL's shape is kept, so that every difference
# can be told by it. Seeded, so every run times the same URLs.
has_adar <- requireNamespace("adaR", quietly = TRUE)
web_shapes <- c("ascii" = 44, "ascii mixed case" = 25, "idn" = 15, "idn xn--" = 6,
                "ipv4" = 2, "ipv4 other form" = 0.5, "ipv6" = 2, "percent escape" = 1,
                "trailing dot" = 1.5, "trailing ideographic dot" = 1, "empty label" = 0.5,
                "idn upper case" = 1.5)
make_web_urls <- function() {
  pools <- lapply(setNames(nm = classes), read_class)
  set.seed(26L)
  n <- length(pools$ascii_lower)
  pick <- function(values, prob = NULL, size = n) sample(values, size, replace = TRUE, prob = prob)
  byte <- function(size, from = 0L) sample(from:255L, size, replace = TRUE)
  shape <- pick(names(web_shapes), web_shapes)
  host <- pools$ascii_lower
  take <- function(name, values) host[shape == name] <<- values[shape == name]
  take("ascii mixed case", pools$ascii_mixed)
  take("idn", pools$idn_unicode)
  take("idn xn--", pools$idn_ace)
  take("idn upper case", toupper(pools$idn_unicode))
  take("trailing dot", paste0(pools$ascii_mixed, "."))
  take("trailing ideographic dot",
       paste0(ifelse(seq_len(n) %% 2L == 0L, pools$idn_unicode, pools$ascii_lower),
              pick(c("\u3002", "\uff0e", "\uff61"))))
  take("empty label", sub(".", "..", pools$ascii_lower, fixed = TRUE))
  take("percent escape", paste0(sprintf("%%%02X", utf8ToInt(paste(substr(pools$ascii_lower, 1L, 1L),
                                                                  collapse = ""))),
                                substring(pools$ascii_lower, 2L)))
  k <- sum(shape == "ipv4")
  host[shape == "ipv4"] <- sprintf("%d.%d.%d.%d", byte(k, 1L), byte(k), byte(k), byte(k))
  k <- sum(shape == "ipv4 other form")
  host[shape == "ipv4 other form"] <- pick(
    c(sprintf("0x%02X.%d.%d.%d", byte(k, 1L), byte(k), byte(k), byte(k)),
      sprintf("%.0f", byte(k, 1L) * 16777216 + byte(k) * 65536 + byte(k) * 256 + byte(k)),
      sprintf("0%o.0%o.%d.%d", byte(k, 1L), byte(k, 1L), byte(k), byte(k)),
      sprintf("%d.%d", byte(k, 1L), byte(k) * 65536 + byte(k))), size = k)
  k <- sum(shape == "ipv6")
  host[shape == "ipv6"] <- pick(
    c(sprintf("[2001:db8::%x]", byte(k)), sprintf("[2001:DB8:0:0:0:0:0:%X]", byte(k)),
      sprintf("[fe80::%x:%x]", byte(k) * 256 + byte(k), byte(k)),
      sprintf("[::ffff:%d.%d.%d.%d]", byte(k, 1L), byte(k), byte(k), byte(k)), rep("[::1]", k)),
    size = k)
  scheme <- pick(c("https://", "http://", "HTTPS://", "HTTP://", "ftp://", "ws://", "wss://"),
                 c(60, 25, 4, 2, 3, 3, 3))
  userinfo <- pick(c("", "user:secret@", "user@"), c(95, 3, 2))
  port <- ifelse(runif(n) < 0.10, pick(c(":80", ":443", ":8080", ":8443")), "")
  path <- pick(c("", "/", "/index.html", "/a/b/c.php?id=42&lang=de", "/search?q=shoes#top",
                 "?utm_source=newsletter", "/wiki/Main_Page"), c(15, 20, 15, 15, 10, 10, 15))
  list(urls = paste0(scheme, userinfo, host, port, path), shape = shape)
}
adar_jobs <- list(
  "host_normalize(url_host())" = function(x) host_normalize(url_host(x)),
  "host_to_unicode(url_host())" = function(x) host_to_unicode(url_host(x)),
  "adaR::ada_get_hostname" = function(x) adaR::ada_get_hostname(x)
)
adar_report <- NULL
if (has_adar) {
  web <- make_web_urls()
  invisible(gc())
  adar_ns <- vapply(adar_jobs, ns_per_element, numeric(1), x = web$urls)
  # adaR gives each host in its Unicode form, so the hosts are compared as
  # host_to_unicode() writes them: the same host as host_normalize() gives,
  # with its labels in Unicode. NA agrees with NA only.
  ascii <- host_normalize(url_host(web$urls))
  ours <- host_to_unicode(url_host(web$urls))
  theirs <- adaR::ada_get_hostname(web$urls)
  Encoding(theirs) <- "UTF-8"
  outcome <- ifelse(is.na(ours),
                    ifelse(is.na(theirs), "agree", "adaR only"),
                    ifelse(is.na(theirs), "ravelin only",
                           ifelse(ours == theirs, "agree", "different")))
  outcome <- factor(outcome, c("agree", "adaR only", "ravelin only", "different"))
  adar_report <- list(ns = adar_ns, outcome = outcome,
                      examples = file.path(dirname(folder), "adar-differences.txt"),
                      by_shape = table(factor(web$shape, names(web_shapes)), outcome),
                      forms_differ = sum(is.na(ascii) != is.na(ours)))
  # A few URLs of every kind of difference and shape, for the help and the
  # notes to explain.
  lines <- "outcome\tshape\turl\turl_host\thost_normalize\thost_to_unicode\tadaR"
  for (kind in levels(outcome)[-1L]) {
    for (s in names(web_shapes)) {
      i <- head(which(outcome == kind & web$shape == s), 5L)
      if (length(i)) {
        lines <- c(lines, paste(kind, s, web$urls[i], url_host(web$urls[i]), ascii[i], ours[i],
                                theirs[i], sep = "\t"))
      }
    }
  }
  writeLines(enc2utf8(lines), adar_report$examples, useBytes = TRUE)
  rm(web, ascii, ours, theirs, outcome, lines)
}
results <- do.call(rbind, results)
lookup <- function(job, cls) {
  v <- results$ns[results$job == job & results$class == cls]
  if (length(v)) v else NA_real_
}

cat(sprintf("R functions on %s hosts per class, median ns per element over %d runs\n",
            format(n_hosts, big.mark = ","), iterations))
cat(sprintf("%-16s %-12s %9s %9s %9s %11s %s\n", "function", "class", "ns", "/floor",
            "/same", "/urltools", "urltools agrees"))
for (i in seq_len(nrow(results))) {
  job <- results$job[i]
  if (startsWith(job, "urltools::") || startsWith(job, "floor")) next
  cls <- results$class[i]
  ns <- results$ns[i]
  peer <- if (job %in% names(peer_of)) lookup(peer_of[[job]], cls) else NA_real_
  agree <- agrees[[paste(job, cls)]]
  cat(sprintf("%-16s %-12s %9.1f %9.2f %9.2f %11s %s\n", job, cls, ns,
              ns / lookup("floor: new string", cls), ns / lookup("floor: same string", cls),
              if (is.na(peer)) "-" else sprintf("%.3f", ns / peer),
              if (is.null(agree)) "" else agree))
}
cat("\n")
for (i in seq_len(nrow(results))) {
  job <- results$job[i]
  if (!(startsWith(job, "urltools::") || startsWith(job, "floor"))) next
  cat(sprintf("%-22s %-12s %9.1f ns\n", job, results$class[i], results$ns[i]))
}
cat("\n")
# Against adaR: at least twice as fast, with the agreement beside the time.
if (is.null(adar_report)) {
  cat("adaR is not installed: no row against adaR::ada_get_hostname()\n\n")
} else {
  total <- length(adar_report$outcome)
  counts <- table(adar_report$outcome)
  cat(sprintf("%s URLs with a web scheme, median ns per URL over %d runs, against adaR\n",
              format(total, big.mark = ","), iterations))
  cat(sprintf("%-28s %9s %7s %6s %8s %12s %12s %12s\n", "function", "ns", "/adaR", "goal", "agrees",
              names(counts)[2], names(counts)[3], names(counts)[4]))
  adar <- adar_report$ns[["adaR::ada_get_hostname"]]
  for (job in names(adar_report$ns)) {
    is_ours <- job != "adaR::ada_get_hostname"
    ratio <- adar_report$ns[[job]] / adar
    goal <- job == "host_normalize(url_host())"
    cat(sprintf("%-28s %9.1f %7s %6s %8s %12s %12s %12s\n", job, adar_report$ns[[job]],
                if (is_ours) sprintf("%.3f", ratio) else "-", if (goal) verdict(ratio, 0.5) else "",
                if (is_ours) sprintf("%.2f%%", 100 * counts[["agree"]] / total) else "",
                if (is_ours) counts[[2]] else "", if (is_ours) counts[[3]] else "",
                if (is_ours) counts[[4]] else ""))
  }
  cat("By the shape of the URL's host (counts of URLs):\n")
  by_shape <- adar_report$by_shape
  cat(sprintf("%-26s %9s %9s %12s %12s %12s\n", "shape", "URLs", "agree", colnames(by_shape)[2],
              colnames(by_shape)[3], colnames(by_shape)[4]))
  for (s in rownames(by_shape)) {
    cat(sprintf("%-26s %9d %9d %12d %12d %12d\n", s, sum(by_shape[s, ]), by_shape[s, 1],
                by_shape[s, 2], by_shape[s, 3], by_shape[s, 4]))
  }
  if (adar_report$forms_differ > 0) {
    cat(sprintf("host_normalize() and host_to_unicode() disagree on whether %d hosts are NA\n",
                adar_report$forms_differ))
  }
  cat(sprintf("Examples of each difference: %s\n", adar_report$examples))
  cat("agrees: the share of URLs on which both give the same host, or both NA; adaR only:",
      "the URLs on which ravelin gives NA and adaR a host; ravelin only: the reverse; different:",
      "both give a host, not the same. adaR gives hosts in Unicode, so the hosts are compared as",
      "host_to_unicode() writes them\n")
  cat("goal: host_normalize(url_host(urls)) / adaR::ada_get_hostname(urls) <= 0.5\n\n")
}
# host_to_unicode() should cost no more than host_normalize() (on "xn--"
# hosts, whose ASCII form is the input string itself while the Unicode form is
# a new string, 1.3 times), and host_check(), which gives the ASCII, the
# Unicode and the safe display form, no more than host_normalize() and
# host_to_unicode(safe = TRUE) together.
cat(sprintf("%-12s %26s %6s %40s %6s\n", "class", "host_to_unicode/normalize", "goal",
            "host_check/(normalize + safe to_unicode)", "goal"))
for (cls in classes) {
  ascii <- lookup("host_normalize", cls)
  unicode <- lookup("host_to_unicode", cls)
  goal <- if (cls == "idn_ace") 1.3 else 1
  check <- lookup("host_check", cls) / (ascii + lookup("host_to_unicode safe", cls))
  cat(sprintf("%-12s %26.2f %6s %40.2f %6s\n", cls, unicode / ascii,
              verdict(unicode / ascii, goal), check, verdict(check, 1)))
}
# Lookalike detection on top of the readable form: the skeleton and the safe
# display form, at either level, should cost at most 1.5 times
# host_to_unicode().
cat("\n")
cat(sprintf("%-12s %26s %6s %25s %6s %30s %6s\n", "class", "host_skeleton/to_unicode", "goal",
            "safe display/to_unicode", "goal", "safe display high/to_unicode", "goal"))
for (cls in c("idn_unicode", "idn_ace")) {
  unicode <- lookup("host_to_unicode", cls)
  skeleton <- lookup("host_skeleton", cls) / unicode
  safe <- lookup("host_to_unicode safe", cls) / unicode
  high <- lookup("host_to_unicode safe high", cls) / unicode
  cat(sprintf("%-12s %26.2f %6s %25.2f %6s %30.2f %6s\n", cls, skeleton, verdict(skeleton, 1.5),
              safe, verdict(safe, 1.5), high, verdict(high, 1.5)))
}
cat(sprintf(paste("On idn_ace, host_normalize() hands back the input strings and host_to_unicode()",
                  "makes new ones: R allocates and caches each (floor: uncached string, %.1f ns).\n"),
            lookup("floor: uncached string", "idn_ace")))
cat("\n")
# What R adds to the core: on a host whose result is the input string, no
# more than it adds to a plain lower-case host, whose core time is the byte
# verdict's.
if (!is.null(core_times)) {
  core <- function(form, cls) core_times$ns[core_times$form == form & core_times$class == cls]
  cat(sprintf("%-16s %-12s %9s %9s %14s %6s\n", "function", "class", "R ns", "core ns",
              "R - core", "goal"))
  plain <- lookup("host_normalize", "ascii_lower") - core(0, "ascii_lower")
  for (cls in classes) {
    added <- lookup("host_normalize", cls) - core(0, cls)
    cat(sprintf("%-16s %-12s %9.1f %9.1f %14.1f %6s\n", "host_normalize", cls,
                lookup("host_normalize", cls), core(0, cls), added,
                if (cls == "idn_ace") verdict(added, plain) else "-"))
  }
  cat(sprintf(paste("goal: R - core on idn_ace (whose results are the input strings) <=",
                    "R - core on ascii_lower (%.1f ns)\n"), plain))
  cat("\n")
}
# A failing name should cost validate_domain() no more than 3 times a
# passing one. The clean names are a million drawn from the classes above
# (all valid), the dirty ones the same names each broken one way: a bad
# hyphen or character, an empty or too long label, Punycode that does not
# decode or is not the encoder's own form, a URL, a space.
dirty_of <- function(hosts) {
  kind <- seq_along(hosts) %% 9L
  out <- hosts
  out[kind == 0L] <- paste0("-", hosts[kind == 0L])
  out[kind == 1L] <- paste0("a_b.", hosts[kind == 1L])
  out[kind == 2L] <- paste0(strrep("a", 64L), ".", hosts[kind == 2L])
  out[kind == 3L] <- paste0("xn--zz9999999999.", hosts[kind == 3L])
  out[kind == 4L] <- paste0("xn--bcher-KVA.", hosts[kind == 4L])
  out[kind == 5L] <- paste0("https://", hosts[kind == 5L], "/path?q=1")
  out[kind == 6L] <- paste0("a..", hosts[kind == 6L])
  out[kind == 7L] <- paste0("bad name.", hosts[kind == 7L])
  out[kind == 8L] <- paste0(hosts[kind == 8L], "-")
  out
}
clean <- unlist(lapply(c("ascii_lower", "idn_unicode", "idn_ace"), read_class), use.names = FALSE)
set.seed(16)
clean <- sample(clean[validate_domain(clean)$valid], 1e6, replace = TRUE)
dirty <- dirty_of(clean)
stopifnot(!any(validate_domain(dirty)$valid))
invisible(gc())
clean_ns <- ns_per_element(function(x) validate_domain(x), clean)
dirty_ns <- ns_per_element(function(x) validate_domain(x), dirty)
cat(sprintf("%-16s %14s %14s %14s %6s\n", "function", "clean ns", "dirty ns", "dirty/clean",
            "goal"))
cat(sprintf("%-16s %14.1f %14.1f %14.2f %6s\n", "validate_domain", clean_ns, dirty_ns,
            dirty_ns / clean_ns, verdict(dirty_ns / clean_ns, 3)))
cat("goal: a failing name costs validate_domain() at most 3 times a passing one (clean: a",
    "million valid names of the classes above; dirty: each broken one way)\n\n")

# The same for the codec, whose failures give NA with strict = FALSE: the
# clean names against the same names each broken in a way that encoding and
# decoding both refuse (an empty label, a URL or a port, Punycode that does
# not decode).
failing_of <- function(hosts) {
  kind <- seq_along(hosts) %% 6L
  out <- hosts
  out[kind == 0L] <- paste0("a..", hosts[kind == 0L])
  out[kind == 1L] <- paste0("https://", hosts[kind == 1L], "/path?q=1")
  out[kind == 2L] <- paste0(hosts[kind == 2L], ":8080")
  out[kind == 3L] <- paste0("xn--zz9999999999.", hosts[kind == 3L])
  out[kind == 4L] <- paste0("xn--9.", hosts[kind == 4L])
  out[kind == 5L] <- paste0(hosts[kind == 5L], "..")
  out
}
failing <- failing_of(clean)
stopifnot(all(is.na(puny_encode(failing))), all(is.na(puny_decode(failing))))
rm(dirty)
invisible(gc())
codec_jobs <- list(puny_encode = function(x) puny_encode(x),
                   puny_decode = function(x) puny_decode(x))
cat(sprintf("%-16s %14s %14s %14s %6s\n", "function", "clean ns", "failing ns", "failing/clean",
            "goal"))
for (job in names(codec_jobs)) {
  clean_ns <- ns_per_element(codec_jobs[[job]], clean)
  failing_ns <- ns_per_element(codec_jobs[[job]], failing)
  cat(sprintf("%-16s %14.1f %14.1f %14.2f %6s\n", job, clean_ns, failing_ns,
              failing_ns / clean_ns, verdict(failing_ns / clean_ns, 3)))
}
cat("goal: a name that fails costs puny_encode() and puny_decode() at most 3 times one that",
    "converts (clean: the names above; failing: each broken one way, NA with strict = FALSE)\n\n")
rm(clean, failing)

# Sites: registrable_domain() and public_suffix() on the million hosts of
# each class, beside host_normalize() on the same hosts (the processing they
# start with) and the two CRAN answers: urltools::suffix_extract(), whose
# domain and suffix joined are the registrable domain, and
# adaR::public_suffix(), which gives the public suffix alone. The peers are
# timed over fewer runs, each taking seconds. Goals: registrable_domain() at
# least 20 times faster than both peers and within 1.5 times
# host_normalize().
#
# Agreement is the share of hosts on which both give the same string, or
# both NA, each compared with our result in the form the peer writes:
# urltools neither lowers nor maps hosts (its results keep the input's case
# and form: ascii_mixed and idn_unicode differ on nearly every host, since
# ours are normalised), its bundled list is years old (netlify.app,
# edgekey.net, akamaiedge.net and other newer private suffixes are missing,
# so their customers' hosts fall under "app" or "net"), and it gives NA for
# an xn-- top-level label it does not list; adaR gives NA for every host
# with a trailing dot and the Unicode form for an xn-- host (so it is
# compared with form = "unicode" on idn_unicode and idn_ace), misses a
# Unicode rule for a host written in xn-- form (xn--lesund-hua.no is under
# the rule ålesund.no), and gives the parent rule for a host that is itself
# a public suffix ("fr" for port.fr, where the suffix is the host itself).
has_adar <- requireNamespace("adaR", quietly = TRUE)
peer_runs <- min(iterations, 3L)
same_or_both_na <- function(a, b) {
  mean(ifelse(is.na(a) | is.na(b), is.na(a) & is.na(b), a == b))
}
urltools_site <- function(x) {
  parts <- urltools::suffix_extract(x)
  ifelse(is.na(parts$domain) | is.na(parts$suffix) | !nzchar(parts$suffix), NA_character_,
         paste(parts$domain, parts$suffix, sep = "."))
}
site_rows <- list()
for (cls in classes) {
  hosts <- read_class(cls)
  invisible(gc())
  peer_form <- if (cls %in% c("idn_unicode", "idn_ace")) "unicode" else "ascii"
  row <- data.frame(
    class = cls,
    normalize = ns_per_element(function(x) host_normalize(x), hosts),
    site = ns_per_element(function(x) registrable_domain(x), hosts),
    suffix = ns_per_element(function(x) public_suffix(x), hosts),
    urltools = NA_real_, adar = NA_real_, urltools_agrees = NA_real_, adar_agrees = NA_real_,
    stringsAsFactors = FALSE)
  if (has_urltools) {
    row$urltools <- ns_per_element(urltools_site, hosts, peer_runs)
    ours <- registrable_domain(hosts, form = if (cls == "idn_unicode") "unicode" else "ascii")
    row$urltools_agrees <- same_or_both_na(ours, urltools_site(hosts))
  }
  if (has_adar) {
    row$adar <- ns_per_element(function(x) adaR::public_suffix(x), hosts, peer_runs)
    row$adar_agrees <- same_or_both_na(public_suffix(hosts, form = peer_form),
                                       adaR::public_suffix(hosts))
  }
  site_rows[[cls]] <- row
  rm(hosts)
}
site_rows <- do.call(rbind, site_rows)
cat(sprintf("Sites on %s hosts per class, median ns per host (peers over %d runs)\n",
            format(n_hosts, big.mark = ","), peer_runs))
cat(sprintf("%-12s %9s %9s %9s %9s %5s %10s %8s %5s %10s %8s %5s  %s\n", "class", "normalize",
            "site", "suffix", "site/norm", "goal", "urltools", "/site", "goal", "adaR", "/site",
            "goal", "agrees (urltools, adaR)"))
for (i in seq_len(nrow(site_rows))) {
  r <- site_rows[i, ]
  faster <- function(ratio) if (is.na(ratio)) "-" else if (ratio >= 20) "ok" else "MISS"
  cat(sprintf("%-12s %9.1f %9.1f %9.1f %9.2f %5s %10.1f %8.1f %5s %10.1f %8.1f %5s  %.1f%%, %.1f%%\n",
              r$class, r$normalize, r$site, r$suffix, r$site / r$normalize,
              verdict(r$site / r$normalize, 1.5), r$urltools, r$urltools / r$site,
              faster(r$urltools / r$site), r$adar, r$adar / r$site, faster(r$adar / r$site),
              100 * r$urltools_agrees, 100 * r$adar_agrees))
}
cat("goals: registrable_domain() (site) at least 20 times faster than urltools::suffix_extract()",
    "and than adaR::public_suffix(), and at most 1.5 times host_normalize() on the same hosts;",
    "agrees: the share of equal results with urltools / adaR (see the comment in bench/bench_r.R",
    "for why they differ: urltools' old list and unnormalised hosts, adaR's NA for a trailing",
    "dot and Unicode for xn-- hosts)\n\n")

# Lookalikes: host_lookalike() on a million hosts against 100 and 10,000
# targets, beside registrable_domain() and host_skeleton() on the same hosts.
# The targets are sites of the lower-case ASCII hosts; one host in a hundred
# is made a lookalike of one of them (a letter doubled, a word joined,
# another suffix), so that the matches are found and reported too. Goal: at
# 10,000 targets, within 3 times registrable_domain().
lookalike_log <- read_class("ascii_lower")
lookalike_sites <- unique(stats::na.omit(registrable_domain(lookalike_log)))
set.seed(28)
lookalike_rows <- list()
for (n_targets in c(100L, 10000L)) {
  targets <- sample(lookalike_sites, min(n_targets, length(lookalike_sites)))
  hosts <- setdiff(lookalike_log, NA)
  hosts <- hosts[!registrable_domain(hosts) %in% targets]
  hosts <- rep_len(hosts, length(lookalike_log))
  imitated <- sample(seq_along(hosts), length(hosts) %/% 100L)
  source_sites <- sample(targets, length(imitated), replace = TRUE)
  hosts[imitated] <- ifelse(
    seq_along(imitated) %% 3L == 0L, sub("^([^.]*)([a-z])\\.", "\\1\\2\\2.", source_sites),
    ifelse(seq_along(imitated) %% 3L == 1L, sub("^([^.]*)\\.", "\\1-login.", source_sites),
           sub("^([^.]*)\\..*$", "\\1.example", source_sites)))
  invisible(gc())
  found <- host_lookalike(hosts, targets)
  lookalike_rows[[length(lookalike_rows) + 1L]] <- data.frame(
    targets = length(targets),
    site = ns_per_element(function(x) registrable_domain(x), hosts),
    skeleton = ns_per_element(function(x) host_skeleton(x), hosts),
    lookalike = ns_per_element(function(x) host_lookalike(x, targets), hosts),
    matched = mean(!is.na(found$kind)))
  rm(hosts, found)
}
rm(lookalike_log, lookalike_sites)
lookalike_rows <- do.call(rbind, lookalike_rows)
cat(sprintf("Lookalikes on %s hosts, median ns per host\n", format(n_hosts, big.mark = ",")))
cat(sprintf("%8s %9s %9s %10s %7s %5s %8s\n", "targets", "site", "skeleton", "lookalike",
            "/site", "goal", "matched"))
for (i in seq_len(nrow(lookalike_rows))) {
  r <- lookalike_rows[i, ]
  cat(sprintf("%8d %9.1f %9.1f %10.1f %7.2f %5s %7.2f%%\n", r$targets, r$site, r$skeleton,
              r$lookalike, r$lookalike / r$site,
              if (r$targets >= 10000L) verdict(r$lookalike / r$site, 3) else "-",
              100 * r$matched))
}
cat("goal: host_lookalike() against 10,000 targets at most 3 times registrable_domain() on the",
    "same hosts (one in a hundred made a lookalike of a target); the plain scan of all",
    "targets is timed beside the index in the C++ benchmark\n\n")

cat("/floor: over creating each result string from the input's bytes; /same: over",
    "handing back the input string itself\n")
cat("urltools agrees: the share of equal results; where they differ, the C++ part shows",
    "ICU and libidn2 agreeing with this package\n")
cat("url_host: urls_ascii and urls_idn are URLs made from the hosts of ascii_mixed and",
    "idn_unicode; urltools agrees compares hosts with ASCII letters lowered and IPv6",
    "brackets dropped, as urltools writes them\n")
cat("goals: /same <= 1.5 where the result equals the input (host_normalize,",
    "puny_encode and puny_decode on ascii_lower); /urltools < 1;",
    "host_to_unicode/normalize <= 1 (1.3 on idn_ace); host_check/(normalize + safe to_unicode) <= 1;",
    "url_host/urltools::domain < 1; host_skeleton/to_unicode and safe display/to_unicode",
    "(level \"moderate\" and \"high\") <= 1.5\n")
