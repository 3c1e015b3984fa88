test_that("backend_info() and compare_backends() describe the built-in backend", {
  expect_identical(backend_info(), list(automatic = "fallback", has_libidn2 = FALSE))
  res <- compare_backends(c(a = "bücher.de", b = NA, c = ""))
  expect_identical(res$fallback, c("xn--bcher-kva.de", NA, "__ERROR__: Domain name cannot be empty"))
  expect_identical(res$libidn2, rep(NA_character_, 3))
  expect_false(attr(res, "libidn2_available"))
  expect_identical(compare_backends("xn--bcher-kva.de", "decode_domain")$fallback, "bücher.de")
  expect_error(compare_backends("a", "nope"), "should be one of")
})
