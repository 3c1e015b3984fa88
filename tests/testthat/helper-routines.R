# The registered routines, called the way R code reaches them.
routine <- function(name, ...) {
  .Call(paste0("_ravelin_", name), ..., PACKAGE = "ravelin")
}

condition_of <- function(expr) {
  tryCatch({ expr; NULL }, error = function(e) e)
}
