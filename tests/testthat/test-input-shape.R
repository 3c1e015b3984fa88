# A matrix or array is read as the vector of its elements, column by column:
# every function gives what it gives for that vector.

takes_text <- list(
  host_normalize = host_normalize, host_to_unicode = host_to_unicode,
  host_skeleton = host_skeleton, host_check = host_check, url_host = url_host,
  puny_encode = puny_encode, puny_decode = puny_decode, validate_domain = validate_domain,
  compare_backends = compare_backends
)

test_that("a matrix gives the result of its elements as a vector", {
  elements <- c("a.com", "b.com", "B\u00fccher.de", "bad_host", "xn--bcher-kva.de", NA)
  m <- matrix(elements, 2, dimnames = list(c("r1", "r2"), c("x", "y", "z")))
  for (name in names(takes_text)) {
    f <- takes_text[[name]]
    expect_identical(f(m), f(elements), label = name)
  }
  # The rows are the elements, each beside its own results.
  checked <- host_check(m)
  expect_identical(checked$host[4], "bad_host")
  expect_identical(checked$ascii[3:4], c("xn--bcher-kva.de", "bad_host"))
  expect_identical(validate_domain(m)$valid, c(TRUE, TRUE, TRUE, FALSE, TRUE, FALSE))
})

test_that("a one-dimensional array keeps its names", {
  a <- array(c("b\u00fccher.de", "a..b"), dimnames = list(c("first", "second")))
  expect_identical(host_normalize(a, url_rules = FALSE), c(first = "xn--bcher-kva.de", second = NA))
  expect_identical(puny_encode(a), c(first = "xn--bcher-kva.de", second = NA))
  expect_identical(names(validate_domain(a)$domain), c("first", "second"))
  expect_null(dim(host_check(a)$host))
})
