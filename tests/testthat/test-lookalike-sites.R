# host_lookalike(): which hosts imitate which of a list of sites, and how.

brands <- c("paypal.com", "google.com", "wellsfargo.com", "apple.com", "ebay.com")

# One host per row, with the target and kind it must be found with.
lookalike_cases <- as.data.frame(matrix(ncol = 3, byrow = TRUE,
                                        dimnames = list(NULL, c("host", "target", "kind")), c(
  # another script, a digit for a letter
  "\u0440\u0430\u0443\u0440\u0430l.com", "paypal.com", "homograph",
  "g\u0585ogle.com",                "google.com",     "homograph",
  "paypa1.com",                      "paypal.com",     "homograph",
  "g00gle.com",                      "google.com",     "homograph",
  "xn--80ak6aa92e.com",              "apple.com",      "homograph",
  # marks removed, and \u00f8 read as o
  "g\u00f8\u00f8gle.com",            "google.com",     "diacritic",
  "p\u00e0ypal.com",                 "paypal.com",     "diacritic",
  "\u1e89ellsfargo.com",             "wellsfargo.com", "diacritic",
  "vvellsfargo.com",                 "wellsfargo.com", "diacritic",
  "\u01a5ay\u01a5al.com",            "paypal.com",     "diacritic",
  # omitted, doubled, swapped, a key next to it, a bit flipped, a hyphen
  "paypa.com",                       "paypal.com",     "typo",
  "paypall.com",                     "paypal.com",     "typo",
  "pyapal.com",                      "paypal.com",     "typo",
  "paypak.com",                      "paypal.com",     "typo",
  "paypam.com",                      "paypal.com",     "typo",
  "pay-pal.com",                     "paypal.com",     "typo",
  # a lookalike and a typo at once, a dot added
  "p\u00e0ypall.com",                "paypal.com",     "typo",
  "pay.pal.com",                     "paypal.com",     "typo",
  "wellsfargo.co.uk",                "wellsfargo.com", "suffix",
  "paypal.co",                       "paypal.com",     "suffix",
  "paypal.com.br",                   "paypal.com",     "suffix",
  "www.google.de",                   "google.com",     "suffix",
  "paypal.com.secure-check.net",     "paypal.com",     "embedded",
  "paypal.secure-login.net",         "paypal.com",     "embedded",
  "paypal-com.evil.example",         "paypal.com",     "embedded",
  "www-paypal-com.example",          "paypal.com",     "embedded",
  "paypalcom.net",                   "paypal.com",     "embedded",
  "ebay.com.evil.example",           "ebay.com",       "embedded",
  "paypal-login.com",                "paypal.com",     "combo",
  "secure-paypal.net",               "paypal.com",     "combo",
  "paypalsupport.com",               "paypal.com",     "combo",
  "myapple.com",                     "apple.com",      "combo",
  "ebay-login.com",                  "ebay.com",       "combo"
)), stringsAsFactors = FALSE)

test_that("each kind is found with its target", {
  found <- host_lookalike(lookalike_cases$host, brands)
  expect_identical(found$host, lookalike_cases$host)
  expect_identical(found[c("target", "kind")],
                   data.frame(target = lookalike_cases$target, kind = lookalike_cases$kind,
                              stringsAsFactors = FALSE),
                   ignore_attr = TRUE)
  expect_identical(found$distance, ifelse(lookalike_cases$kind == "typo", 1L, NA_integer_))
})

test_that("near misses, a target's own hosts and hosts without a site match nothing", {
  hosts <- c(
    # the targets' own sites and subdomains, in any form
    "paypal.com", "www.paypal.com", "PAYPAL.COM.", "checkout.paypal.com",
    "apple.com", "mail.google.com",
    # real sites one letter from a short brand: no typo below five characters
    "ebey.com", "eba.com", "ebay1.com", "e.bay.com",
    # a short label alone in a subdomain, or joined directly to a word
    "ebay.example.org", "myebay.com", "ebaylogin.com",
    # a brand inside a longer word, or joined to a word that is not on the list
    "mypaypalfriend.com", "paypalcompany.com", "unpaypal.com", "applesauce.com",
    # unrelated, and hosts without a registrable domain
    "example.org", "bbc.co.uk", "co.uk", "192.168.0.1", "[::1]", "a..b", "", NA
  )
  found <- host_lookalike(hosts, brands)
  expect_identical(unlist(found[c("target", "kind")], use.names = FALSE),
                   rep(NA_character_, 2L * length(hosts)))
  expect_identical(found$distance, rep(NA_integer_, length(hosts)))
})

test_that("the first kind in the documented order wins, then the first target given", {
  # paypa1.com is a homograph and a typo; paypal.co is a suffix of both targets.
  found <- host_lookalike(c("paypa1.com", "paypal.co", "paypal.de"), c("paypal.com", "paypal.de"))
  expect_identical(found$kind, c("homograph", "suffix", NA))
  expect_identical(found$target, c("paypal.com", "paypal.com", NA))
  expect_identical(host_lookalike("paypa1.com", "paypal.com", kinds = "typo")$kind, "typo")
})

test_that("kinds left out are not looked for", {
  hosts <- lookalike_cases$host
  for (left_out in unique(lookalike_cases$kind)) {
    kinds <- setdiff(unique(lookalike_cases$kind), left_out)
    found <- host_lookalike(hosts, brands, kinds = kinds)
    expect_false(any(found$kind %in% left_out), info = left_out)
    kept <- lookalike_cases$kind != left_out
    expect_identical(found$kind[kept], lookalike_cases$kind[kept], info = left_out)
  }
  expect_identical(host_lookalike(hosts, brands, kinds = character(0))$kind,
                   rep(NA_character_, length(hosts)))
})

test_that("the words of combo can be replaced", {
  hosts <- c("paypal-kundenservice.de", "paypal-login.com", "kundenservicepaypal.com")
  expect_identical(host_lookalike(hosts, "paypal.com", words = "kundenservice")$kind,
                   c("combo", NA, "combo"))
  expect_identical(host_lookalike(hosts, "paypal.com", words = character(0))$kind,
                   rep(NA_character_, 3))
  expect_true(all(c("login", "secure", "support", "verify", "account") %in% lookalike_words()))
  expect_identical(anyDuplicated(lookalike_words()), 0L)
})

test_that("targets in any form are read as their sites and given back as written", {
  targets <- c("PayPal.COM", "xn--bcher-kva.de", "www.google.com.")
  found <- host_lookalike(c("paypal.co", "bucher.de", "google.de", "google.com", "b\u00fccher.de",
                            "www.paypal.com"), targets)
  expect_identical(found$target, c(targets[c(1, 2, 3)], NA, NA, NA))
  expect_identical(found$kind, c("suffix", "diacritic", "suffix", NA, NA, NA))
})

test_that("NA, names and empty vectors give one row per host", {
  hosts <- c(a = "paypal.co", b = NA, c = "example.org")
  found <- host_lookalike(hosts, "paypal.com")
  expect_s3_class(found, "data.frame")
  expect_identical(names(found), c("host", "target", "kind", "distance"))
  expect_identical(found$host, hosts)
  expect_identical(found$target, c("paypal.com", NA, NA))
  expect_identical(host_lookalike(factor("paypal.co"), c(x = "paypal.com"))$target, "paypal.com")
  none <- host_lookalike(character(0), "paypal.com")
  expect_identical(lapply(none, class),
                   list(host = "character", target = "character", kind = "character",
                        distance = "integer"))
  expect_identical(nrow(none), 0L)
  expect_identical(host_lookalike(hosts, character(0))$target, rep(NA_character_, 3))
  expect_identical(host_lookalike(NA, "paypal.com")$kind, NA_character_)
})

test_that("arguments are checked with clear errors", {
  expect_error(host_lookalike(1, "paypal.com"), "`hosts` must be a character vector")
  expect_error(host_lookalike("a.com", 1), "`targets` must be a character vector")
  expect_error(host_lookalike("a.com", c("paypal.com", NA)), "`targets` must not hold NA \\(element 2")
  expect_error(host_lookalike("a.com", c("paypal.com", "co.uk", "192.168.0.1", "a..b", "")),
               "`targets` must be sites with a registrable domain; \"co.uk\", \"192.168.0.1\", \"a..b\" are not \\(and 1 more\\)")
  expect_error(host_lookalike("a.com", "com"), "\"com\" is not\\.")
  expect_error(host_lookalike("a.com", "paypal.com", kinds = "typos"), "`kinds` must hold some of")
  expect_error(host_lookalike("a.com", "paypal.com", kinds = NA_character_), "`kinds`")
  expect_error(host_lookalike("a.com", "paypal.com", words = "Login"), "`words` must be lower-case")
  expect_error(host_lookalike("a.com", "paypal.com", words = c("login", "")), "`words`")
  expect_error(host_lookalike("a.com", "paypal.com", words = NA), "`words`")
  expect_error(host_lookalike("a.com", "paypal.com", section = "both"), "`section` must be")
  expect_error(host_lookalike("a.com", "paypal.com", list = "x"), "`list` must be NULL")
  expect_error(host_lookalike("a.com", "paypal.com", unicode_version = "9.0.0"),
               "`unicode_version` must be one of")
  expect_error(host_lookalike("a.com", "paypal.com", url_rules = NA), "`url_rules` must be TRUE")
})

test_that("every single edit of a target's label is found as a typo or a homograph", {
  label <- "wellsfargo"
  letters_and_hyphen <- c(letters, "-")
  positions <- seq_len(nchar(label))
  edits <- unique(c(
    vapply(positions, function(i) paste0(substr(label, 1, i - 1), substring(label, i + 1)), ""),
    unlist(lapply(0:nchar(label), function(i) paste0(substr(label, 1, i), letters_and_hyphen,
                                                   substring(label, i + 1)))),
    unlist(lapply(positions, function(i) paste0(substr(label, 1, i - 1), letters_and_hyphen,
                                               substring(label, i + 1)))),
    vapply(positions[-1], function(i) paste0(substr(label, 1, i - 2), substr(label, i, i),
                                            substr(label, i - 1, i - 1), substring(label, i + 1)),
           "")
  ))
  edits <- setdiff(edits, label)
  hosts <- paste0(edits, ".com")
  found <- host_lookalike(hosts, "wellsfargo.com", kinds = c("homograph", "typo"))
  # Only a host that no browser would take as a host (a leading or trailing
  # hyphen is a host still) may be left out; every other edit is found.
  expect_identical(found$target, rep("wellsfargo.com", length(hosts)))
  looks_same <- host_skeleton(hosts) == host_skeleton("wellsfargo.com")
  expect_identical(found$kind, ifelse(looks_same, "homograph", "typo"))

  set.seed(28)
  unrelated <- replicate(200, paste0(paste(sample(c("q", "x", "z", "j", "v", "k", "b", "u"),
                                                  8, replace = TRUE), collapse = ""), ".com"))
  expect_true(all(is.na(host_lookalike(unrelated, c(brands, "wellsfargo.com"))$target)))
})

test_that("a target named by a common word is found only by its look or its whole name", {
  found <- host_lookalike(c("mail.com", "web-mail.com", "mail.example.org", "rnail.ru",
                            "mail.ru.evil.example", "mailru.net"), "mail.ru")
  expect_identical(found$kind, c(NA, NA, NA, "homograph", "embedded", "embedded"))
})
