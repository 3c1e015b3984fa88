test_that("url_host() takes the host as written, NA where there is none, names kept", {
  urls <- c(
    plain = "https://www.Example.com/path?q=1#top",
    userinfo = "http://user:pw@host.example:8080/",
    ipv6 = "https://[::1]:8080/",
    bare = "example.com:8080/path",
    relative = "//cdn.example/lib.js",
    backslash = "http://evil.example\\@good.example/",
    spaces = "  \thttp://spaced.example/ \n",
    mailto = "mailto:x@y.example",
    file = "file:///etc/hosts",
    missing = NA
  )
  expect_identical(url_host(urls), c(
    plain = "www.Example.com", userinfo = "host.example", ipv6 = "[::1]",
    bare = "example.com", relative = "cdn.example", backslash = "evil.example",
    spaces = "spaced.example", mailto = NA, file = NA, missing = NA))
  expect_identical(url_host(character()), character())
  expect_identical(url_host(NA_character_), NA_character_)
})

test_that("url_host() never gives a scheme as a host, and drops a leading byte-order mark", {
  cases <- c(
    "\ufeffhttps://www.example.com/" = "www.example.com",
    " \ufeff example.com:8080/x" = "example.com",
    "blog.sn:/x" = "blog.sn",
    "http://blog.sn:/x" = "blog.sn",
    "example.com:" = "example.com",
    "Visit https://x.com" = NA,
    "<https://x.com>" = NA,
    "\"http://x.com\"" = NA,
    "(http:\\\\x.com)" = NA,
    "sc:/x" = NA,
    "javascript:" = NA,
    "mailto:" = NA,
    "tel:5551234" = NA,
    "urn:isbn:0451450523" = NA,
    "example.com:8080/path" = "example.com"
  )
  expect_identical(url_host(names(cases)), unname(cases))
  # A file read with readLines() keeps the mark on its first line.
  path <- tempfile(fileext = ".txt")
  on.exit(unlink(path))
  writeBin(c(as.raw(c(0xef, 0xbb, 0xbf)), charToRaw("https://www.example.com/\nhttp://b.example/\n")),
           path)
  urls <- readLines(path, encoding = "UTF-8")
  expect_identical(host_normalize(url_host(urls)), c("www.example.com", "b.example"))
})

test_that("non-ASCII hosts come back as UTF-8 from any declared encoding", {
  utf8 <- "https://B\u00fccher.DE/angebote"
  latin1 <- iconv(utf8, "UTF-8", "latin1")
  expect_identical(Encoding(latin1), "latin1")
  hosts <- url_host(c(utf8, latin1, "http://ascii.example/"))
  expect_identical(hosts, c("B\u00fccher.DE", "B\u00fccher.DE", "ascii.example"))
  expect_identical(Encoding(hosts), c("UTF-8", "UTF-8", "unknown"))
  # A bare host is handed back as it is, marks included.
  bare <- c("b\u00fccher.de", iconv("b\u00fccher.de", "UTF-8", "latin1"))
  expect_identical(Encoding(url_host(bare)), c("UTF-8", "UTF-8"))
  expect_identical(url_host(bare), c("b\u00fccher.de", "b\u00fccher.de"))
  # Bytes that are not UTF-8 never come back marked as UTF-8.
  expect_identical(url_host(c("http://evil\xff.example/", "evil\xff.example")),
                   c(NA_character_, NA_character_))
})

test_that("host_normalize(url_host(urls)) makes the hosts of URLs comparable", {
  urls <- c("https://www.B\u00fccher.de/angebote", "http://www.xn--bcher-kva.de/",
            "HTTPS://WWW.B\u00dcCHER.DE", "www.b\u00fccher.de:443/x",
            "https://user@WWW.B\u00dcCHER.DE:8443/?q=@x")
  expect_identical(unique(host_normalize(url_host(urls))), "www.xn--bcher-kva.de")
})

test_that("url_host() takes factors and refuses other types by the argument's name", {
  expect_identical(url_host(factor(c("http://a.example/", "b.example"))),
                   c("a.example", "b.example"))
  expect_error(url_host(1), "`urls` must be a character vector", fixed = TRUE)
  expect_error(url_host(NULL), "`urls` must be a character vector", fixed = TRUE)
})
