# Peak and retained memory of every exported function that takes strings,
# each called once on one long input in an R process of its own, so that no
# call inherits another's heap. In that process the input is built, a short
# call loads the package and its tables, and after a full collection the
# resident size is the baseline; the call's peak is VmHWM above it (reset just
# before the call through /proc/self/clear_refs), and what it retains is the
# resident size above it once the result is dropped and collected. R's own
# result vector and strings count toward the peak, as they do for a user.
#
# A call is marked when its peak passes 12 times its input or it retains more
# than 8 MiB. Retention over 8 MiB is measured again with glibc's thresholds
# fixed (MALLOC_TRIM_THRESHOLD_), which hands freed memory back at once: what
# remains then is held by live allocations, not by the allocator. The run
# fails only when a call's process fails.
#
#   Rscript bench/memory.R                   every case, then the table
#   Rscript bench/memory.R CALL INPUT        one case: one line of figures
#
# CALLS and INPUTS limit the table to the calls and inputs whose names
# contain one of their parts (separated by ';'), e.g. INPUTS=expansion.
#
# Run through `make memory`, which installs the package into build/rlib.
suppressPackageStartupMessages(library(ravelin))

peak_limit <- 12
retained_limit_mib <- 8
mib <- 2^20

u <- function(...) intToUtf8(c(...))
# unit repeated while the text stays within bytes.
fill <- function(unit, bytes) strrep(unit, bytes %/% nchar(unit, "bytes"))
bucher <- u(0x62, 0xFC, 0x63, 0x68, 0x65, 0x72)

# Built only in the process that measures them.
inputs <- list(
  "one-byte labels, 100 MiB" = function() fill("a.", 100 * mib),
  "one-byte labels, 16 MiB" = function() fill("a.", 16 * mib),
  "one non-ASCII label, 16 MiB" = function() fill(bucher, 16 * mib),
  "non-ASCII labels, 16 MiB" = function() fill(paste0(bucher, "."), 16 * mib),
  "non-ASCII labels, 4 MiB" = function() fill(paste0(bucher, "."), 4 * mib),
  "xn-- labels, 100 MiB" = function() fill("xn--bcher-kva.", 100 * mib),
  # Mapping multiplies these: U+3316 becomes six katakana (one valid label,
  # six times the input in UTF-8), U+FDFA eighteen code points with spaces,
  # which only url_rules = FALSE lets through to the bidi rule.
  "U+3316 expansion, 100 MiB" = function() fill(u(0x3316), 100 * mib),
  "U+FDFA expansion, 100 MiB" = function() fill(u(0xFDFA), 100 * mib)
)

calls <- list(
  "host_normalize" = function(x) host_normalize(x),
  "host_to_unicode" = function(x) host_to_unicode(x),
  "host_check" = function(x) host_check(x),
  "host_normalize(url_rules = FALSE)" = function(x) host_normalize(x, url_rules = FALSE),
  "host_check(url_rules = FALSE)" = function(x) host_check(x, url_rules = FALSE),
  "host_skeleton" = function(x) host_skeleton(x),
  "host_to_unicode(safe)" = function(x) host_to_unicode(x, safe = TRUE),
  "url_host" = function(x) url_host(x),
  "puny_encode" = function(x) puny_encode(x),
  "puny_decode" = function(x) puny_decode(x),
  "puny_decode(strict)" = function(x) puny_decode(x, strict = TRUE),
  "validate_domain(strict = FALSE)" = function(x) validate_domain(x, strict = FALSE),
  "validate_domain(strict = TRUE)" = function(x) validate_domain(x, strict = TRUE),
  "compare_backends(encode)" = function(x) compare_backends(x, "encode_domain"),
  "compare_backends(decode)" = function(x) compare_backends(x, "decode_domain")
)

status_mib <- function(field) {
  status <- readLines("/proc/self/status")
  line <- grep(paste0("^", field, ":"), status, value = TRUE)
  as.numeric(sub("[^0-9]*([0-9]+).*", "\\1", line)) / 1024
}

# Prints: input MiB, peak and retained MiB above the baseline, seconds,
# whether the call raised an R error, whether the peak was reset.
measure_one <- function(call, input) {
  f <- calls[[call]]
  x <- inputs[[input]]()
  invisible(tryCatch(f(paste0(bucher, ".de")), error = function(e) NULL))
  invisible(gc(full = TRUE))
  baseline <- status_mib("VmRSS")
  reset <- tryCatch({
    cat("5", file = "/proc/self/clear_refs")
    status_mib("VmHWM") - status_mib("VmRSS") < 1
  }, error = function(e) FALSE)
  raised <- FALSE
  seconds <- system.time(
    result <- tryCatch(f(x), error = function(e) {
      raised <<- TRUE
      NULL
    })
  )[["elapsed"]]
  peak <- status_mib("VmHWM") - baseline
  rm(result)
  invisible(gc(full = TRUE))
  retained <- status_mib("VmRSS") - baseline
  cat(nchar(x, "bytes") / mib, peak, retained, seconds, raised, reset, "\n")
}

# Runs one case in a fresh process; NULL when that process fails.
run_case <- function(call, input, env = character()) {
  rscript <- file.path(R.home("bin"), "Rscript")
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  out <- suppressWarnings(system2(rscript, c(shQuote(script), shQuote(call), shQuote(input)),
                                  stdout = TRUE, env = env))
  status <- attr(out, "status")
  if ((!is.null(status) && status != 0L) || length(out) == 0L) return(NULL)
  fields <- strsplit(trimws(out[[length(out)]]), " ")[[1L]]
  list(input_mib = as.numeric(fields[[1L]]), peak_mib = as.numeric(fields[[2L]]),
       retained_mib = as.numeric(fields[[3L]]), seconds = as.numeric(fields[[4L]]),
       raised = as.logical(fields[[5L]]), reset = as.logical(fields[[6L]]))
}

# The names of what, or those of them that contain a part of the
# environment variable limit.
chosen <- function(what, limit) {
  parts <- strsplit(Sys.getenv(limit), ";", fixed = TRUE)[[1L]]
  if (length(parts) == 0L) return(names(what))
  Filter(function(name) any(vapply(parts, grepl, logical(1), name, fixed = TRUE)), names(what))
}

run_all <- function() {
  rows <- list()
  failed <- character()
  not_reset <- FALSE
  for (input in chosen(inputs, "INPUTS")) {
    for (call in chosen(calls, "CALLS")) {
      m <- run_case(call, input)
      if (is.null(m)) {
        failed <- c(failed, sprintf("%s on %s", call, input))
        next
      }
      not_reset <- not_reset || !m$reset
      trimmed <- NA_real_
      if (m$retained_mib > retained_limit_mib) {
        again <- run_case(call, input, env = "MALLOC_TRIM_THRESHOLD_=131072")
        if (!is.null(again)) trimmed <- again$retained_mib
      }
      rows[[length(rows) + 1L]] <- data.frame(
        call = call, input = input, input_mib = m$input_mib, peak_mib = m$peak_mib,
        peak_x = m$peak_mib / m$input_mib, retained_mib = m$retained_mib,
        retained_trimmed_mib = trimmed, seconds = m$seconds,
        r_error = if (m$raised) "yes" else "", check.names = FALSE
      )
    }
  }
  table <- do.call(rbind, rows)
  over_peak <- table$peak_x > peak_limit
  over_retained <- table$retained_mib > retained_limit_mib
  table$over <- trimws(paste(ifelse(over_peak, sprintf("peak > %gx", peak_limit), ""),
                             ifelse(over_retained, sprintf("retained > %g MiB", retained_limit_mib), "")))
  shown <- table
  for (column in c("input_mib", "peak_mib", "peak_x", "retained_mib", "retained_trimmed_mib")) {
    shown[[column]] <- round(shown[[column]], 1)
  }
  shown$seconds <- round(shown$seconds, 2)
  options(width = 200)
  print(shown, row.names = FALSE)
  cat("peak and retained: MiB above the resident size just before the call;",
      "retained_trimmed: retained with glibc's thresholds fixed (NA where not measured)\n")
  if (not_reset) cat("the peak could not be reset here: peaks include the input's construction\n")
  for (case in failed) cat("process failed:", case, "\n")
  worst <- which.max(table$peak_x)
  held <- sum(table$retained_trimmed_mib > retained_limit_mib, na.rm = TRUE)
  cat(sprintf(paste("%d calls: %d peak above %gx their input, %d retain above %g MiB",
                    "(%d with glibc's thresholds fixed); highest peak %.1fx (%s on %s); %d failed\n"),
              nrow(table), sum(over_peak), peak_limit, sum(over_retained), retained_limit_mib,
              held, table$peak_x[[worst]], table$call[[worst]], table$input[[worst]], length(failed)))
  quit(status = if (length(failed) > 0L) 1L else 0L)
}

args <- commandArgs(trailingOnly = TRUE)
if (length(args) == 2L) measure_one(args[[1L]], args[[2L]]) else run_all()
