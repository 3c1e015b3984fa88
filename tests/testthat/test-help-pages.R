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

test_that("the Safe display section names every display rule, in the order they are checked", {
  pages <- rendered_help()
  skip_if(length(pages) == 0L, "the package is not installed with its help pages")
  section <- sub("^.*?\nSafe display:", "", pages[["host_to_unicode.Rd"]], perl = TRUE)
  rules <- c("identifier_status", "restriction_level", "mixed_numbers", "nonspacing_marks",
             "whole_script_confusable", "mark_script", "dot_above", "country_letter",
             "lookalike_punctuation", "cjk_pattern", "digit_lookalike", "ascii_lookalike")
  first_seen <- vapply(rules, function(rule) regexpr(rule, section, fixed = TRUE)[[1L]],
                       integer(1))
  expect_true(all(first_seen > 0L), info = paste(rules[first_seen < 0L], collapse = ", "))
  expect_identical(order(first_seen), seq_along(rules))
  # host_check() lists the same codes in the same order.
  check_page <- pages[["host_check.Rd"]]
  in_check <- vapply(rules, function(rule) regexpr(rule, check_page, fixed = TRUE)[[1L]],
                     integer(1))
  expect_identical(order(in_check), seq_along(rules))
})
