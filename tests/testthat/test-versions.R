test_that("the version routines report both built-in versions", {
  expect_identical(
    routine("unicode_versions_cpp"),
    list(version = c("16.0.0", "17.0.0"), reported = c("16.0.0", "17.0.0"), default = "17.0.0")
  )
  expect_identical(routine("normalization_unicode_version_cpp"), "17.0.0")
})

test_that("unicode_versions() is a data frame that host_normalize() accepts", {
  v <- unicode_versions()
  expect_s3_class(v, "data.frame")
  expect_identical(v$version, c("16.0.0", "17.0.0"))
  expect_identical(v$reported, v$version)
  expect_identical(v$version[v$default], normalization_unicode_version())
  for (version in v$version) {
    expect_identical(host_normalize("a.b", unicode_version = version), "a.b")
  }
})
