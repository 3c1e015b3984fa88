# Compiles C source into a shared library in a temporary folder and loads it,
# for the benchmarks that time a trivial native routine beside the package
# (bench/bench_r.R, bench/worst_case_r.R). Returns the routines named, by
# name, for .Call.
native_routines <- function(source, routines) {
  dir <- tempfile("ravelin_floor")
  dir.create(dir)
  writeLines(source, file.path(dir, "floor.c"))
  old <- setwd(dir)
  on.exit(setwd(old))
  out <- system2(file.path(R.home("bin"), "R"), c("CMD", "SHLIB", "floor.c"),
                 stdout = TRUE, stderr = TRUE)
  so <- file.path(dir, paste0("floor", .Platform$dynlib.ext))
  if (!file.exists(so)) stop("could not build the floor routines:\n", paste(out, collapse = "\n"))
  dll <- dyn.load(so)
  stats::setNames(lapply(routines, getNativeSymbolInfo, dll), routines)
}

