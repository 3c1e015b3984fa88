test_that("the version routines report the built-in versions, oldest first, newest the default", {
  info <- routine("unicode_versions_cpp")
  expect_named(info, c("version", "reported", "default"))
  expect_type(info$version, "character")
  expect_match(info$version, "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  expect_identical(info$reported, info$version)
  expect_false(is.unsorted(numeric_version(info$version), strictly = TRUE))
  expect_identical(info$default, info$version[length(info$version)])
  expect_identical(routine("normalization_unicode_version_cpp"), info$default)
})

test_that("unicode_versions() is a data frame that host_normalize() accepts", {
  v <- unicode_versions()
  expect_s3_class(v, "data.frame")
  expect_identical(v$version, routine("unicode_versions_cpp")$version)
  expect_identical(v$reported, v$version)
  expect_identical(v$version[v$default], normalization_unicode_version())
  for (version in v$version) {
    expect_identical(host_normalize("a.b", unicode_version = version), "a.b")
  }
})
