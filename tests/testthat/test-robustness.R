# No state leaks between elements: each element's result depends on that
# element alone, so permuting the input permutes the output and nothing else.

robust_pool <- c(
  "example.com", "Bücher.DE", "faß.de", "xn--bcher-kva.de", "XN--FA-HIA.DE",
  "xn--bcher-KVA.de", "xn---tda.de", "xn--abc-.de", "xn--", "xn--9.com",
  "xn--99999999999999999999.com", "xn--en32g", "xn--ib9b", "a..b", ".", "",
  "a.b.", "-a.com", "a_b.example", "a b.com", "abc.\u05d0", "123.\u05d0",
  "\u0628\u200c\u0627", "\u0627\u200c\u0628", "\u0915\u094d\u200d\u0937",
  paste0("a", strrep("\u0301\u0327", 40)), "\u0301a", "example.com\u3002",
  "http://example.com/", "example.com:8080", "\u2488.com", strrep("a", 64),
  paste0(strrep("a", 60), "\u00fc.de"), "\xff\xfe", NA
)

random_host <- function() {
  pieces <- c("a", "b", "x", "n", "-", ".", "0", "A", "_", "\u00fc", "\u00df",
              "\u0301", "\u200c", "\u200d", "\u0628", "\u05d0", "\u3002", "xn--")
  paste(sample(pieces, sample(1:12, 1), replace = TRUE), collapse = "")
}

random_input <- function(n) {
  x <- c(sample(robust_pool, n, replace = TRUE), vapply(seq_len(n), function(i) random_host(), ""))
  x <- x[sample.int(length(x))]
  names(x) <- sprintf("e%03d", seq_along(x))
  x
}

# f(x)[p] must equal f(x[p]); data frames compare row by row.
expect_permutation_invariant <- function(f, x, p) {
  whole <- f(x)
  permuted <- f(x[p])
  if (is.data.frame(whole)) {
    expected <- whole[p, , drop = FALSE]
    rownames(expected) <- NULL
    rownames(permuted) <- NULL
    attributes(expected) <- attributes(expected)[names(attributes(permuted))]
    expect_identical(permuted, expected)
  } else {
    expect_identical(permuted, whole[p])
  }
}

test_that("every vectorised function treats each element on its own", {
  set.seed(20261216)
  functions <- list(
    puny_encode = function(x) puny_encode(x),
    puny_decode = function(x) puny_decode(x),
    validate_domain = function(x) validate_domain(x),
    validate_domain_lax = function(x) validate_domain(x, strict = FALSE),
    host_normalize = function(x) host_normalize(x),
    host_normalize_flags = function(x) {
      host_normalize(x, check_hyphens = TRUE, use_std3_ascii_rules = TRUE,
                     verify_dns_length = TRUE)
    },
    host_to_unicode = function(x) host_to_unicode(x),
    host_check = function(x) host_check(x),
    host_check_flags = function(x) {
      host_check(x, check_hyphens = TRUE, use_std3_ascii_rules = TRUE, verify_dns_length = TRUE)
    },
    compare_encode = function(x) compare_backends(x, "encode_domain"),
    compare_decode = function(x) compare_backends(x, "decode_domain", strict = TRUE)
  )
  for (version in unicode_versions()$version) {
    functions[[paste("host_normalize", version)]] <- local({
      v <- version
      function(x) host_normalize(x, unicode_version = v)
    })
  }
  for (round in 1:3) {
    x <- random_input(150)
    p <- sample.int(length(x))
    for (name in names(functions)) {
      expect_permutation_invariant(functions[[name]], x, p)
    }
  }
})

test_that("strict conversion fails or succeeds whatever the order", {
  set.seed(7)
  good <- c("bücher.de", "example.com", "faß.de", "xn--bcher-kva.de")
  for (f in list(function(x) puny_encode(x, strict = TRUE),
                 function(x) puny_decode(x, strict = TRUE))) {
    x <- sample(good, 50, replace = TRUE)
    p <- sample.int(length(x))
    expect_identical(f(x[p]), f(x)[p])
    bad <- c(x, "a..b")
    expect_error(f(bad))
    expect_error(f(bad[sample.int(length(bad))]))
  }
})

test_that("no call changes what the functions without input answer", {
  before <- list(backend_info(), unicode_versions(), normalization_unicode_version())
  expect_identical(before[[3]], tail(before[[2]]$version, 1))
  expect_identical(before[[2]]$version[before[[2]]$default], before[[3]])
  host_normalize(random_input(20), unicode_version = before[[2]]$version[1])
  puny_encode(random_input(20))
  compare_backends(random_input(20))
  expect_identical(list(backend_info(), unicode_versions(), normalization_unicode_version()),
                   before)
})
