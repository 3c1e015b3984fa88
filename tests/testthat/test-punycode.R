test_that("puny_encode() and puny_decode() round-trip whole names", {
  cases <- data.frame(
    unicode = c("bücher.de", "München.example", "日本語.jp", "faß.de", "example.com", "Example.COM.", "a.b.c."),
    ascii = c("xn--bcher-kva.de", "xn--Mnchen-3ya.example", "xn--wgv71a119e.jp", "xn--fa-hia.de", "example.com", "Example.COM.", "a.b.c."),
    stringsAsFactors = FALSE
  )
  expect_identical(puny_encode(cases$unicode), cases$ascii)
  expect_identical(puny_decode(cases$ascii), cases$unicode)
})

test_that("results keep names and mark non-ASCII text as UTF-8", {
  x <- c(first = "xn--bcher-kva.de", second = NA, third = "plain.example")
  out <- puny_decode(x)
  expect_identical(names(out), names(x))
  expect_identical(Encoding(out[["first"]]), "UTF-8")
  expect_identical(unname(out), c("bücher.de", NA, "plain.example"))
  expect_identical(names(puny_encode(c(k = "bücher.de"))), "k")
  expect_identical(puny_encode(character(0)), character(0))
})

test_that("input in another declared encoding is translated first", {
  latin1 <- iconv("bücher.de", "UTF-8", "latin1")
  Encoding(latin1) <- "latin1"
  expect_identical(puny_encode(latin1), "xn--bcher-kva.de")
  expect_identical(puny_encode(factor("bücher.de")), "xn--bcher-kva.de")
})

test_that("failures give NA, or an error with strict = TRUE", {
  bad <- c("", "a..b", "https://bücher.de/x", "example.com:8080", "xn--9.com", "\xff.de", "\xc3")
  expect_identical(puny_encode(bad), rep(NA_character_, length(bad)))
  expect_identical(puny_encode(c("ok.de", NA), strict = TRUE), c("ok.de", NA))

  expect_error(puny_encode("", strict = TRUE),
               "Error encoding domain at element 1 (\"\"): Domain name cannot be empty", fixed = TRUE,
               class = "ravelin_error")
  expect_error(puny_encode("https://bücher.de/x", strict = TRUE),
               "extract the host first", fixed = TRUE)
  expect_error(puny_decode("xn--bcher-KVA.de", strict = TRUE),
               "Error decoding domain at element 1 (\"xn--bcher-KVA.de\"): Invalid punycode label",
               fixed = TRUE)
  expect_identical(puny_decode("xn--bcher-KVA.de"), "bücher.de")
  expect_error(puny_encode("a_b.de", strict = TRUE), "only letters, numbers and hyphens")
})

test_that("hostile input never crashes R", {
  # Labels over 1024 bytes are refused; whole names have no limit unless strict.
  huge <- strrep("a", 1024^2)
  expect_identical(puny_encode(huge), NA_character_)
  expect_identical(puny_decode(paste0("xn--", huge)), NA_character_)
  expect_identical(puny_encode(paste0(strrep("\u00e9", 2000), ".de")), NA_character_)
  many_labels <- paste(rep("b\u00fccher", 1e5), collapse = ".")
  expect_true(startsWith(puny_encode(many_labels), "xn--bcher-kva.xn--bcher-kva."))
  # Invalid UTF-8, whether unmarked or claimed to be UTF-8, is never passed on.
  invalid <- c("\xc3", "\xed\xa0\x80.de", "\xf4\x90\x80\x80", "ok.\xc0\x80")
  expect_identical(puny_encode(invalid), rep(NA_character_, 4))
  Encoding(invalid) <- "UTF-8"
  expect_identical(puny_decode(invalid), rep(NA_character_, 4))
  expect_identical(validate_domain(invalid, strict = FALSE)$error_code,
                   c("truncated_utf8_sequence", "invalid_utf8_code_point",
                     "invalid_utf8_code_point", "overlong_utf8_sequence"))
})

test_that("arguments are checked with messages naming them", {
  expect_error(puny_encode(NULL), "`domains` must be a character vector, not NULL.", fixed = TRUE)
  expect_error(puny_encode(12), "`domains` must be a character vector", fixed = TRUE)
  expect_error(puny_encode("a", strict = NA), "`strict` must be TRUE or FALSE.", fixed = TRUE)
  expect_error(puny_decode("a", strict = c(TRUE, FALSE)), "`strict` must be TRUE or FALSE.", fixed = TRUE)
})

test_that("the codec reads back what it writes, and refuses a URL shape either way", {
  # A name is refused when its ASCII form looks like a URL: "\u00fc:b" would
  # be written "xn--:b-wka", which has a scheme's shape, and a Unicode host
  # with a port would keep its port.
  cases <- data.frame(
    unicode = c("\u00fc:b", "a.\u00fc:b", "b\u00fccher.de:8080", "\u00fc", "_:\u00fc",
                "_.\u00fc:b", "1.\u00fc:b"),
    ascii = c("xn--:b-wka", "a.xn--:b-wka", "xn--bcher-kva.de:8080", "xn--tda", "xn--_:-yka",
              "_.xn--:b-wka", "1.xn--:b-wka"),
    refused = c(TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE),
    stringsAsFactors = FALSE
  )
  expected <- function(x) ifelse(cases$refused, NA_character_, x)
  expect_identical(puny_encode(cases$unicode), expected(cases$ascii))
  expect_identical(puny_decode(cases$ascii), expected(cases$unicode))
  # A name holding both forms is judged by its ASCII form too.
  expect_identical(puny_decode(c("\u00fc:b", "b\u00fccher.de:8080")), c(NA_character_, NA))
  e <- tryCatch(puny_decode("xn--bcher-kva.de:8080", strict = TRUE), ravelin_error = function(e) e)
  expect_identical(e$code, "looks_like_url")

  # Random names: what encoding writes decodes to the name, and what decoding
  # writes encodes again, for names without an ASCII "xn--" label (which
  # encoding decodes, and which need not be the encoder's own form).
  set.seed(24)
  pieces <- c("a", "b", "-", ".", ":", "_", "1", "\u00fc", "\u4e2d", "xn--", "tda", "9")
  x <- vapply(1:3000, function(i) paste(sample(pieces, sample(1:8, 1), TRUE), collapse = ""), "")
  no_ace <- function(names) {
    !vapply(strsplit(names, ".", fixed = TRUE), function(labels) {
      any(grepl("^xn--", labels) & !grepl("[^\\x{01}-\\x{7f}]", labels, perl = TRUE))
    }, TRUE)
  }
  encoded <- puny_encode(x)
  read_back <- !is.na(encoded) & no_ace(x)
  expect_gt(sum(read_back & grepl(":", x)), 100)
  expect_identical(puny_decode(encoded[read_back]), x[read_back])
  # The names and their ASCII forms as the registered routine writes them,
  # which does not look for the URL shape in its results.
  ascii <- ravelin:::puny_encode_cpp(x, FALSE)
  y <- c(x, ascii[!is.na(ascii)])
  decoded <- puny_decode(y)
  written <- !is.na(decoded) & no_ace(decoded)
  expect_gt(sum(written & grepl(":", y) & decoded != y), 50)
  expect_false(anyNA(puny_encode(decoded[written])))
})

test_that("each failing name gives the code of the rule it breaks", {
  # strict: the code of the strict failure (NA: it converts); lax: whether it
  # fails with strict = FALSE too. Decoding a name fails as encoding it does.
  cases <- data.frame(
    name = c("", ".", "a..b", "-a.de", "a_b.de", "xn--9.de", "xn--bcher-KVA.de", "xn--abc-.de",
             "https://b\u00fccher.de/", "example.com:80", "\xff.de", strrep("a", 1025),
             "b\u00fccher.de", "xn--bcher-kva.de"),
    strict = c("domain_empty", "domain_empty", "domain_empty_label", "domain_label_hyphen",
               "ascii_domain_characters", "truncated_punycode_input", "invalid_punycode_label",
               "domain_label_hyphen", "looks_like_url", "looks_like_url",
               "invalid_utf8_sequence", "label_length_limit", NA, NA),
    lax = c(TRUE, TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE,
            FALSE),
    stringsAsFactors = FALSE
  )
  code_of <- function(f, name) {
    tryCatch({ f(name, strict = TRUE); NA_character_ }, ravelin_error = function(e) e$code)
  }
  for (f in list(puny_encode, puny_decode)) {
    expect_identical(vapply(cases$name, function(n) code_of(f, n), "", USE.NAMES = FALSE),
                     cases$strict)
    expect_identical(is.na(f(cases$name)), cases$lax)
  }
})
