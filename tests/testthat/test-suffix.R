# Public suffixes, registrable domains and suffix lists, as R users see them.

# A file of the shared Public Suffix List folder (../shared/psl beside the
# repository), found from the folder the tests run in, the repository's
# tests/testthat or R CMD check's copy of it, or at RAVELIN_PSL_DATA. Missing,
# the test skips, and with CI=true it fails.
shared_psl_file <- function(name) {
  folders <- Sys.getenv("RAVELIN_PSL_DATA")
  dir <- normalizePath(getwd(), mustWork = FALSE)
  repeat {
    folders <- c(folders, file.path(dir, "shared", "psl"))
    parent <- dirname(dir)
    if (parent == dir) break
    dir <- parent
  }
  found <- file.path(folders[nzchar(folders)], name)
  found <- found[file.exists(found)]
  if (length(found) > 0L) return(found[[1L]])
  message <- sprintf("no shared Public Suffix List folder holding %s (set RAVELIN_PSL_DATA)", name)
  if (identical(Sys.getenv("CI"), "true")) stop(message, call. = FALSE)
  skip(message)
}

test_that("every case of the list's own test file holds, in both forms", {
  lines <- readLines(shared_psl_file("test_psl.txt"), encoding = "UTF-8")
  calls <- regmatches(lines, regexec("^checkPublicSuffix\\((.*), (.*)\\);$", lines))
  calls <- calls[lengths(calls) == 3L]
  unquote <- function(x) ifelse(x == "null", NA_character_, sub("^'(.*)'$", "\\1", x))
  input <- unquote(vapply(calls, `[[`, "", 2L))
  expected <- unquote(vapply(calls, `[[`, "", 3L))
  Encoding(input) <- "UTF-8"
  Encoding(expected) <- "UTF-8"
  expect_gt(length(input), 70L)
  # The file writes the expected domain in the form of its input: compared
  # in each of the package's two forms.
  expect_identical(registrable_domain(input), host_normalize(expected),
                   info = paste(input, collapse = " "))
  expect_identical(registrable_domain(input, form = "unicode"), host_to_unicode(expected))
})

# One host per row: its public suffix and registrable domain with the
# default arguments, then with section = "icann".
site_cases <- read.table(header = TRUE, sep = "|", strip.white = TRUE, na.strings = "NA",
                         stringsAsFactors = FALSE, encoding = "UTF-8", text = "
  host                                     | suffix             | site                      | icann_suffix   | icann_site
  www.bbc.co.uk                            | co.uk              | bbc.co.uk                 | co.uk          | bbc.co.uk
  WWW.BBC.CO.UK                            | co.uk              | bbc.co.uk                 | co.uk          | bbc.co.uk
  www.bbc.co.uk.                           | co.uk.             | bbc.co.uk.                | co.uk.         | bbc.co.uk.
  co.uk                                    | co.uk              | NA                        | co.uk          | NA
  alice.github.io                          | github.io          | alice.github.io           | io             | github.io
  github.io                                | github.io          | NA                        | io             | github.io
  x.y.foo.blogspot.com                     | blogspot.com       | foo.blogspot.com          | com            | blogspot.com
  site.netlify.app                         | netlify.app        | site.netlify.app          | app            | netlify.app
  www.city.kobe.jp                         | kobe.jp            | city.kobe.jp              | kobe.jp        | city.kobe.jp
  a.b.example.kobe.jp                      | example.kobe.jp    | b.example.kobe.jp         | example.kobe.jp| b.example.kobe.jp
  example.kobe.jp                          | example.kobe.jp    | NA                        | example.kobe.jp| NA
  www.ck                                   | ck                 | www.ck                    | ck             | www.ck
  www.www.ck                               | ck                 | www.ck                    | ck             | www.ck
  a.b.test.ck                              | test.ck            | b.test.ck                 | test.ck        | b.test.ck
  \u98df\u72ee.\u516c\u53f8.cn             | xn--55qx5d.cn      | xn--85x722f.xn--55qx5d.cn | xn--55qx5d.cn  | xn--85x722f.xn--55qx5d.cn
  www.xn--85x722f.xn--55qx5d.cn            | xn--55qx5d.cn      | xn--85x722f.xn--55qx5d.cn | xn--55qx5d.cn  | xn--85x722f.xn--55qx5d.cn
  \u98df\u72ee.\uff23\uff2f\uff2d.cn       | com.cn             | xn--85x722f.com.cn        | com.cn         | xn--85x722f.com.cn
  printer.lan                              | lan                | printer.lan               | lan            | printer.lan
  printer.lan.                             | lan.               | printer.lan.              | lan.           | printer.lan.
  192.168.0.1                              | NA                 | NA                        | NA             | NA
  0x7f.1                                   | NA                 | NA                        | NA             | NA
  3232235777                               | NA                 | NA                        | NA             | NA
  [::1]                                    | NA                 | NA                        | NA             | NA
  .com                                     | NA                 | NA                        | NA             | NA
  a..b.com                                 | NA                 | NA                        | NA             | NA
  exa\u2488mple.com                        | NA                 | NA                        | NA             | NA
  1.2.3.4.5                                | NA                 | NA                        | NA             | NA
")

test_that("suffixes and sites follow the list: wildcards, exceptions, sections, Unicode rules", {
  hosts <- site_cases$host
  expect_identical(public_suffix(hosts), site_cases$suffix, info = hosts)
  expect_identical(registrable_domain(hosts), site_cases$site)
  expect_identical(public_suffix(hosts, section = "icann"), site_cases$icann_suffix)
  expect_identical(registrable_domain(hosts, section = "icann"), site_cases$icann_site)
})

test_that("private rules alone leave an ICANN-only host to the implicit rule", {
  hosts <- c("www.bbc.co.uk", "alice.github.io", "a.b.example.kobe.jp")
  expect_identical(public_suffix(hosts, section = "private"), c("uk", "github.io", "jp"))
  expect_identical(registrable_domain(hosts, section = "private"),
                   c("co.uk", "alice.github.io", "kobe.jp"))
})

test_that("unknown = \"na\" leaves a host under no rule without suffix or site", {
  hosts <- c("printer.lan", "lan", "www.bbc.co.uk", "alice.github.io")
  expect_identical(public_suffix(hosts, unknown = "na"), c(NA, NA, "co.uk", "github.io"))
  expect_identical(registrable_domain(hosts, unknown = "na"),
                   c(NA, NA, "bbc.co.uk", "alice.github.io"))
  # "io" is listed: github.io under ICANN rules is known.
  expect_identical(registrable_domain(hosts, section = "icann", unknown = "na")[[4L]], "github.io")
})

test_that("the Unicode form is what host_to_unicode() writes, trailing dot kept", {
  hosts <- c("www.xn--85x722f.xn--55qx5d.cn", "\u98df\u72ee.\u516c\u53f8.cn.", "WWW.BBC.CO.UK",
             "xn--bcher-kva.de")
  site <- registrable_domain(hosts, form = "unicode")
  expect_identical(site, c("\u98df\u72ee.\u516c\u53f8.cn", "\u98df\u72ee.\u516c\u53f8.cn.",
                           "bbc.co.uk", "b\u00fccher.de"))
  expect_identical(Encoding(site), c("UTF-8", "UTF-8", "unknown", "UTF-8"))
  expect_identical(public_suffix(hosts, form = "unicode"),
                   c("\u516c\u53f8.cn", "\u516c\u53f8.cn.", "co.uk", "de"))
  # One site, whatever form its hosts were written in.
  expect_identical(unname(c(table(registrable_domain(c(hosts[[1L]], "\u98df\u72ee.\u516c\u53f8.cn"))))),
                   2L)
})

test_that("names are kept, NA gives NA, and the input may be a factor or all NA", {
  hosts <- c(bbc = "www.bbc.co.uk", none = NA, ip = "10.0.0.1")
  expect_identical(registrable_domain(hosts), c(bbc = "bbc.co.uk", none = NA, ip = NA))
  expect_identical(public_suffix(hosts), c(bbc = "co.uk", none = NA, ip = NA))
  expect_identical(registrable_domain(factor(c("a.github.io", "a.github.io"))),
                   rep("a.github.io", 2L))
  expect_identical(registrable_domain(NA), NA_character_)
  expect_identical(public_suffix(character(0)), character(0))
})

test_that("the host functions' options apply before the list is read", {
  expect_identical(registrable_domain("-x.com"), "-x.com")
  expect_identical(registrable_domain("-x.com", check_hyphens = TRUE), NA_character_)
  expect_identical(registrable_domain("a_b.example.com", use_std3_ascii_rules = TRUE),
                   NA_character_)
  # Without the URL rules an address is a name like any other.
  expect_identical(public_suffix("192.168.0.1", url_rules = FALSE), "1")
  expect_identical(registrable_domain("ex%41mple.com"), "example.com")
  expect_identical(registrable_domain("\u0c5c.example.com", unicode_version = "16.0.0"),
                   NA_character_)
})

test_that("host_parts() gives every part in its columns", {
  hosts <- c(a = "www.bbc.co.uk", b = "bbc.co.uk.", c = "www.city.kobe.jp",
             d = "x.y.example.kobe.jp", e = "\u98df\u72ee.\u516c\u53f8.cn", f = "printer.lan",
             g = "co.uk", h = "[::1]", i = "exa\u2488mple.com", j = NA)
  parts <- host_parts(hosts)
  expect_s3_class(parts, "data.frame")
  expect_identical(names(parts), c("host", "subdomain", "domain", "suffix", "site", "section",
                                   "rule"))
  expect_true(all(vapply(parts, is.character, TRUE)))
  expect_identical(names(parts$host), names(hosts))
  expect_identical(unname(parts$host), c("www.bbc.co.uk", "bbc.co.uk.", "www.city.kobe.jp",
                                         "x.y.example.kobe.jp", "xn--85x722f.xn--55qx5d.cn",
                                         "printer.lan", "co.uk", "[::1]", NA, NA))
  expect_identical(parts$subdomain, c("www", "", "www", "x", "", "", NA, NA, NA, NA))
  expect_identical(parts$domain, c("bbc", "bbc", "city", "y", "xn--85x722f", "printer", NA, NA,
                                   NA, NA))
  expect_identical(parts$suffix, c("co.uk", "co.uk.", "kobe.jp", "example.kobe.jp",
                                   "xn--55qx5d.cn", "lan", "co.uk", NA, NA, NA))
  expect_identical(parts$site, c("bbc.co.uk", "bbc.co.uk.", "city.kobe.jp", "y.example.kobe.jp",
                                 "xn--85x722f.xn--55qx5d.cn", "printer.lan", NA, NA, NA, NA))
  expect_identical(parts$section, c("icann", "icann", "icann", "icann", "icann", NA, "icann", NA,
                                    NA, NA))
  expect_identical(parts$rule, c("co.uk", "co.uk", "!city.kobe.jp", "*.kobe.jp",
                                 "\u516c\u53f8.cn", NA, "co.uk", NA, NA, NA))
  expect_identical(Encoding(parts$rule[[5L]]), "UTF-8")

  unicode <- host_parts(c("www.xn--85x722f.xn--55qx5d.cn", "alice.github.io"), form = "unicode",
                        section = "icann")
  expect_identical(unicode$host, c("www.\u98df\u72ee.\u516c\u53f8.cn", "alice.github.io"))
  expect_identical(unicode$domain, c("\u98df\u72ee", "github"))
  expect_identical(unicode$suffix, c("\u516c\u53f8.cn", "io"))
  expect_identical(unicode$section, c("icann", "icann"))
  expect_identical(host_parts("alice.github.io")$section, "private")
  expect_identical(nrow(host_parts(character(0))), 0L)
})

test_that("wrong arguments are clear errors naming the argument", {
  expect_error(registrable_domain(1), "`hosts` must be a character vector, not", fixed = TRUE)
  expect_error(registrable_domain("a.com", section = "ICANN"),
               "`section` must be \"all\", \"icann\" or \"private\", not \"ICANN\".", fixed = TRUE)
  expect_error(public_suffix("a.com", unknown = c("na", "implicit")),
               "`unknown` must be \"implicit\" or \"na\", not a character vector of length 2.",
               fixed = TRUE)
  expect_error(host_parts("a.com", form = "utf8"),
               "`form` must be \"ascii\" or \"unicode\", not \"utf8\".", fixed = TRUE)
  expect_error(registrable_domain("a.com", list = "list.dat"),
               "`list` must be NULL or a list read by suffix_list(), not \"list.dat\".",
               fixed = TRUE)
  expect_error(registrable_domain("a.com", unicode_version = "9.0.0"), "`unicode_version` must be")
  expect_error(registrable_domain("a.com", url_rules = NA), "`url_rules` must be TRUE or FALSE.",
               fixed = TRUE)
  expect_error(suffix_list(c("a", "b")), "`path` must be a single string.", fixed = TRUE)
  expect_error(suffix_list(file.path(tempdir(), "no-such-list.dat")), "does not exist")
  expect_error(suffix_list(tempdir()), "is a folder")
  expect_error(suffix_list_info("built-in"), "`list` must be NULL or a list read by")
  # A pointer of another kind given the class by hand is refused in C++.
  forged <- structure(new.env(), class = "ravelin_suffix_list")
  expect_error(registrable_domain("a.com", list = forged), "list read by suffix_list()",
               fixed = TRUE)
})

test_that("suffix_list() reads a file's sections, comments, wildcards, exceptions and Unicode rules", {
  small <- suffix_list(test_path("fixtures", "suffix-list-small.dat"))
  expect_s3_class(small, "ravelin_suffix_list")
  info <- suffix_list_info(small)
  expect_identical(info$section, c("icann", "private"))
  expect_identical(info$rules, c(8L, 2L))
  expect_identical(info$names, c(6L, 2L))
  expect_identical(info$wildcards, c(1L, 0L))
  expect_identical(info$exceptions, c(1L, 0L))
  expect_match(info$source, "suffix-list-small.dat", fixed = TRUE)
  expect_identical(info$commit, c(NA_character_, NA_character_))
  expect_output(print(small), "suffix-list-small.dat")
  expect_output(print(small), "icann +8 rules: 6 names, 1 wildcards, 1 exceptions")

  hosts <- c("www.bbc.co.uk", "x.appspot.co.uk", "alice.github.io", "www.city.kobe.jp",
             "a.b.kobe.jp", "www.\u98df\u72ee.\u516c\u53f8.cn", "example.com", "example.org")
  expect_identical(registrable_domain(hosts, list = small),
                   c("bbc.co.uk", "x.appspot.co.uk", "alice.github.io", "city.kobe.jp",
                     "a.b.kobe.jp", "xn--85x722f.xn--55qx5d.cn", "example.com", "example.org"))
  expect_identical(registrable_domain(hosts, list = small, section = "icann", unknown = "na"),
                   c("bbc.co.uk", "appspot.co.uk", NA, "city.kobe.jp", "a.b.kobe.jp",
                     "xn--85x722f.xn--55qx5d.cn", "example.com", NA))
  expect_identical(host_parts(hosts[5:6], list = small, form = "unicode")$rule,
                   c("*.kobe.jp", "\u516c\u53f8.cn"))
  # The built-in list is untouched by it.
  expect_identical(registrable_domain("example.org"), "example.org")
  expect_identical(public_suffix("alice.github.io", list = small, section = "icann"), "io")
})

test_that("a malformed list file is refused with a condition naming the line", {
  path <- test_path("fixtures", "suffix-list-malformed.dat")
  failure <- condition_of(suffix_list(path))
  expect_s3_class(failure, "ravelin_suffix_list_error")
  expect_s3_class(failure, "ravelin_error")
  expect_identical(failure$line, 4L)
  expect_identical(failure$path, path)
  expect_match(conditionMessage(failure), "^Cannot read the suffix list \".*suffix-list-malformed\\.dat\": line 4: .*a\\.\\.uk")
  expect_match(failure$reason, "a..uk", fixed = TRUE)

  # More shapes, each refused on its own line.
  lines <- c("// ===BEGIN ICANN DOMAINS===", "uk", "// ===END ICANN DOMAINS===")
  refused <- list(c(lines[1:2], "*.*.uk", lines[3]), c("uk", lines), c(lines[1:2], "!uk", lines[3]),
                  c(lines[1:2], "co.uk // comment", lines[3]), c(lines[1:2], lines[1], lines[3]))
  at <- c(3L, 1L, 3L, 3L, 3L)
  file <- tempfile(fileext = ".dat")
  on.exit(unlink(file))
  for (k in seq_along(refused)) {
    writeLines(refused[[k]], file)
    expect_identical(condition_of(suffix_list(file))$line, at[[k]], info = refused[[k]])
  }
  # A line of any bytes is quoted as printable text.
  writeBin(c(charToRaw("// ===BEGIN ICANN DOMAINS===\nuk\nx\tb\xff.uk\n"),
             charToRaw("// ===END ICANN DOMAINS===\n")), file)
  bytes <- condition_of(suffix_list(file))
  expect_identical(bytes$line, 3L)
  expect_match(conditionMessage(bytes), "x\\x09b\\xFF.uk", fixed = TRUE)
  expect_true(validUTF8(conditionMessage(bytes)))
  # No rule at all: no line is at fault.
  writeLines("// nothing here", file)
  empty <- condition_of(suffix_list(file))
  expect_s3_class(empty, "ravelin_suffix_list_error")
  expect_identical(empty$line, NA_integer_)
  expect_false(grepl("line", conditionMessage(empty)))
})

test_that("a list saved with the workspace must be read again", {
  small <- suffix_list(test_path("fixtures", "suffix-list-small.dat"))
  restored <- unserialize(serialize(small, NULL))
  expect_error(registrable_domain("a.co.uk", list = restored), "read the file again",
               fixed = TRUE)
})

test_that("suffix_list_info() names the built-in list and counts its rules as the file has them", {
  info <- suffix_list_info()
  expect_identical(info$source, c("built-in", "built-in"))
  expect_match(info$commit, "^[0-9a-f]{40}$")
  expect_match(info$date, "^[0-9]{4}-[0-9]{2}-[0-9]{2}$")
  expect_identical(info$rules, info$names + info$wildcards + info$exceptions)
  expect_identical(suffix_list_info(NULL), info)

  # A plain reading of the shared file: its rules between the markers.
  lines <- trimws(readLines(shared_psl_file("public_suffix_list.dat"), encoding = "UTF-8"))
  open <- function(what) {
    cumsum(lines == sprintf("// ===BEGIN %s DOMAINS===", what)) -
      cumsum(lines == sprintf("// ===END %s DOMAINS===", what)) > 0L
  }
  section <- ifelse(open("ICANN"), 1L, ifelse(open("PRIVATE"), 2L, 0L))
  rule <- nzchar(lines) & !startsWith(lines, "//")
  kind <- ifelse(startsWith(lines, "!"), "exceptions", ifelse(startsWith(lines, "*."), "wildcards",
                                                             "names"))
  for (k in c("names", "wildcards", "exceptions")) {
    expect_identical(info[[k]], c(sum(rule & section == 1L & kind == k),
                                  sum(rule & section == 2L & kind == k)), info = k)
  }
  readme <- readLines(file.path(dirname(shared_psl_file("README.md")), "README.md"))
  expect_true(any(grepl(info$commit[[1L]], readme, fixed = TRUE)))
  expect_true(any(grepl(info$date[[1L]], readme, fixed = TRUE)))
})
