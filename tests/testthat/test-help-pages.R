# The help pages as users read them: the rendered text of every page, not
# its source, so that markup that is left as it is, or read as something
# else, shows up here.

rendered_help <- function() {
  db <- tryCatch(tools::Rd_db("ravelin"), error = function(e) list())
  vapply(db, function(rd) {
    out <- tempfile()
    on.exit(unlink(out))
    tools::Rd2txt(rd, out = out, outputEncoding = "UTF-8",
                  options = list(underline_titles = FALSE, code_quote = TRUE))
    paste(readLines(out, encoding = "UTF-8", warn = FALSE), collapse = "\n")
  }, character(1))
}

test_that("every help page renders its markup: no literal backtick, xn-- kept whole", {
  pages <- rendered_help()
  skip_if(length(pages) == 0L, "the package is not installed with its help pages")
  expect_true(all(c("host_normalize.Rd", "puny_encode.Rd", "host_check.Rd") %in% names(pages)))
  for (page in names(pages)) {
    text <- pages[[page]]
    expect_false(grepl("`", text, fixed = TRUE), info = page)
    # "--" outside code is typeset as a dash, which turns "xn--" into "xn-".
    expect_false(grepl("xn-(?!-)|xn\u2013", text, perl = TRUE), info = page)
    expect_false(grepl("[[]\\w+\\(\\)[]]", text, perl = TRUE), info = page)
  }
  expect_match(pages[["host_normalize.Rd"]], "ab--c.example", fixed = TRUE)
  expect_match(pages[["host_normalize.Rd"]], "xn--", fixed = TRUE)
})
