# host_skeleton(), host_to_unicode(safe = TRUE) and host_check()'s display
# columns: hosts that look alike, and a display form that does not mislead.

test_that("host_skeleton() gives lookalikes one skeleton", {
  paypal <- host_skeleton("paypal.com")
  expect_identical(host_skeleton(c("\u0440\u0430\u0443\u0440\u0430l.com", "paypa1.com",
                                   "PayPal.COM", "xn--80aa0cbo65f.com")),
                   rep(paypal, 4))
  expect_false(host_skeleton("paypal.org") == paypal)
  # Decomposed and composed input are one host, and one skeleton.
  expect_identical(host_skeleton("e\u0301cole.fr"), host_skeleton("\u00e9cole.fr"))
  expect_identical(host_skeleton("\u0430\u0440\u0440\u04cf\u0435.com"),
                   host_skeleton("apple.com"))
})

test_that("host_skeleton() keeps NA, names and marks, and rejects what host_to_unicode() rejects", {
  hosts <- c(a = "b\u00fccher.de", b = NA, c = "a..b", d = "example.com", e = "xn--abc-.com")
  out <- host_skeleton(hosts)
  expect_identical(names(out), names(hosts))
  expect_identical(is.na(out), is.na(host_to_unicode(hosts)))
  expect_identical(Encoding(out[["a"]]), "UTF-8")
  expect_identical(host_skeleton(character(0)), character(0))
  expect_identical(host_skeleton(NA), NA_character_)
  expect_error(host_skeleton(1), "`hosts` must be a character vector")
  expect_error(host_skeleton("a.com", unicode_version = "9.0.0"), "`unicode_version` must be one of")
})

display_cases <- data.frame(
  host = c("b\u00fccher.de", "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",
           "\u4f8b\u3048.\u30c6\u30b9\u30c8", "\ud55c\uad6d.kr", "ma\u00f1ana.com",
           "\u03c0\u03b1\u03c1\u03ac\u03b4\u03b5\u03b9\u03b3\u03bc\u03b1.\u03b4\u03bf\u03ba\u03b9\u03bc\u03ae",
           "\u0430\u0440\u0440\u04cf\u0435.\u0440\u0444", "example.com",
           "\u0430\u0440\u0440\u04cf\u0435.com", "g\u043e\u043egle.com", "a1\u0968.example",
           "\u0915\u093c\u093c.example", "\uab70\uab71\uab72.com", "b\u00fccher.\u0430\u0440\u0440\u04cf\u0435.com"),
  rule = c(NA, NA, NA, NA, NA, NA, NA, NA,
           "whole_script_confusable", "restriction_level", "mixed_numbers",
           "nonspacing_marks", "identifier_status", "whole_script_confusable"),
  stringsAsFactors = FALSE
)

test_that("safe display keeps exactly the labels a rule keeps, in their xn-- form", {
  checked <- host_check(display_cases$host)
  expect_identical(checked$display_rule, display_cases$rule)
  shown <- is.na(display_cases$rule)
  expect_identical(checked$display[shown], checked$unicode[shown])
  # A kept label is the host's own ASCII label; the others stay readable.
  expect_identical(checked$display[9], "xn--80ak6aa92e.com")
  expect_identical(checked$display[14], "b\u00fccher.xn--80ak6aa92e.com")
  expect_identical(host_to_unicode(display_cases$host, safe = TRUE), checked$display)
  # The display form is the same host.
  expect_identical(host_normalize(checked$display), checked$ascii)
})

test_that("host_to_unicode(safe = TRUE) keeps NA, names and marks", {
  out <- host_to_unicode(c(x = "\u0430\u0440\u0440\u04cf\u0435.com", y = NA, z = "B\u00fccher.de",
                           w = "xn--abc-.com"), safe = TRUE)
  expect_identical(out, c(x = "xn--80ak6aa92e.com", y = NA, z = "b\u00fccher.de", w = NA))
  expect_identical(Encoding(out), c("unknown", "unknown", "UTF-8", "unknown"))
  expect_identical(host_to_unicode("\u0430\u0440\u0440\u04cf\u0435.com"),
                   "\u0430\u0440\u0440\u04cf\u0435.com")
  expect_error(host_to_unicode("a.com", safe = NA), "`safe` must be TRUE or FALSE")
})

test_that("host_check() gives NA display columns for NA and rejected hosts", {
  checked <- host_check(c(NA, "xn--abc-.com", "example.com"))
  expect_identical(checked$display, c(NA, NA, "example.com"))
  expect_identical(checked$display_rule, rep(NA_character_, 3))
  expect_identical(names(checked), c("host", "ascii", "unicode", "valid", "type", "error_code",
                                     "error_label", "display", "display_rule"))
})

# Every display rule, in the order they are checked, with the hosts it keeps;
# "shown" holds hosts of the scripts the rules touch, which no rule keeps.
display_rules <- list(
  shown = c(
    "b\u00fccher.de",                             # bücher.de
    "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",  # пример.рф
    "\u0455\u0441\u043e\u0440\u0435.ru",          # ѕсоре.ru
    "\u0455\u0441\u043e\u0440\u0435.\u0443\u043a\u0440",  # ѕсоре.укр
    "\u0430\u0440\u0440\u04cf\u0435.\u0440\u0444",  # аррӏе.рф
    "\u4f8b\u3048.\u30c6\u30b9\u30c8",            # 例え.テスト
    "\u30e9\u30fc\u30e1\u30f3.jp",                # ラーメン.jp
    "\ud55c\uad6d.kr",                            # 한국.kr
    "ma\u00f1ana.com",                            # mañana.com
    "cuill\u00e8re.com",                          # cuillère.com
    "col\u00b7legi.cat",                          # col·legi.cat
    "paral\u00b7lel.cat",                         # paral·lel.cat
    "sony\u30b9\u30c8\u30a2.jp",                  # sonyストア.jp
    "hindi\u0939\u093f\u0902\u0926\u0940.in",     # hindiहिंदी.in
    "\u00feingvellir.is",                         # þingvellir.is
    "\u00fehktb.is",                              # þhktb.is
    "\u0259rzaq.az",                              # ərzaq.az
    "\u03ba\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1.\u03b5\u03bb",  # καλημέρα.ελ
    "\u0562\u0561\u0580\u0565\u0582.\u0570\u0561\u0575",  # բարեւ.հայ
    "\u10e1\u10d0\u10d8\u10e2\u10d8.\u10d2\u10d4",  # საიტი.გე
    "\u0105\u0119.pl",                            # ąę.pl
    "b\u00e6rum.no",                              # bærum.no
    "\u0153uvre.fr",                              # œuvre.fr
    "\u0455\u0441\u043e\u0440\u0435.\u0440\u0443\u0441",  # ѕсоре.рус
    "\u0430\u0440\u0440\u04cf\u0435.\u043c\u043e\u0441\u043a\u0432\u0430",  # аррӏе.москва
    "\u05d9\u05e9\u05e8\u05d0\u05dc.il",          # ישראל.il
    "caf\u00e9.fr",                               # café.fr
    "\u65e5\u672c.jp",                            # 日本.jp
    "\u30b3\u30fc\u30d2\u30fc.jp"                 # コーヒー.jp
  ),
  identifier_status = c(
    "\uab70\uab71\uab72.com",  # ꭰꭱꭲ.com
    "\u0261oogle.com"          # ɡoogle.com
  ),
  restriction_level = c(
    "g\u043e\u043egle.com"   # gооgle.com
  ),
  mixed_numbers = c(
    "a1\u0968.example"   # a1२.example
  ),
  nonspacing_marks = c(
    "\u0915\u093c\u093c.example"   # क़़.example
  ),
  whole_script_confusable = c(
    "\u0455\u0441\u043e\u0440\u0435.gr",          # ѕсоре.gr
    "\u0430\u0440\u0440\u04cf\u0435.com",         # аррӏе.com
    "\u0455\u0441\u043e\u0440\u0435.com",         # ѕсоре.com
    "\u0430\u0440\u0440\u04cf\u0435.\u30c6\u30b9\u30c8"  # аррӏе.テスト
  ),
  mark_script = c(
    "ab\u064ec.com"   # abَc.com
  ),
  dot_above = c(
    "xn--pixel-8fd.com",     # xn--pixel-8fd.com
    "j\u0307ack.com",        # j̇ack.com
    "p\u0131\u0300xel.com",  # pı̀xel.com
    "l\u0307ab.com"          # l̇ab.com
  ),
  country_letter = c(
    "\u00fehktb.com",  # þhktb.com
    "\u00f0e.com",     # ðe.com
    "\u0259rzaq.com",  # ərzaq.com
    "\u00fehktb.az"    # þhktb.az
  ),
  lookalike_punctuation = c(
    "xn--abcdef-dg0c.com",                # xn--abcdef-dg0c.com
    "xn--googlecom-5pa.com",              # xn--googlecom-5pa.com
    "col\u00b7legi.com",                  # col·legi.com
    "co\u00b7legi.cat",                   # co·legi.cat
    "google\u2027com.com",                # google‧com.com
    "hawai\u02bbi.com",                   # hawaiʻi.com
    "\u0561\u0562\u058a\u0563\u0564.am"   # աբ֊գդ.am
  ),
  cjk_pattern = c(
    "google.xn--comevil-v04f.jp",  # google.xn--comevil-v04f.jp
    "example.com\u4e36test.jp",    # example.com丶test.jp
    "ab\u30fc.jp",                 # abー.jp
    "\u4e00a.jp"                   # 一a.jp
  ),
  digit_lookalike = c(
    "xn--office65-l04a.com",  # xn--office65-l04a.com
    "1\u0577.com",            # 1շ.com
    "2\u0431.ru",             # 2б.ru
    "\u04374.ru"              # з4.ru
  ),
  ascii_lookalike = c(
    "g\u0585ogle.com",  # gօogle.com
    "b\u057ds.com",     # bսs.com
    "fo\u0ae6.com",     # fo૦.com
    "bak\u0131.az"      # bakı.az
  )
)

# Where level = "high" keeps a label by another rule, or keeps one more.
high_rules <- c(
  "hindi\u0939\u093f\u0902\u0926\u0940.in" = "restriction_level",  # hindiहिंदी.in
  "g\u0585ogle.com"                        = "restriction_level",  # gօogle.com
  "b\u057ds.com"                           = "restriction_level",  # bսs.com
  "fo\u0ae6.com"                           = "restriction_level",  # fo૦.com
  "a1\u0968.example"                       = "restriction_level",  # a1२.example
  "ab\u064ec.com"                          = "restriction_level",  # abَc.com
  "xn--office65-l04a.com"                  = "restriction_level"  # xn--office65-l04a.com
)

display_rule_cases <- data.frame(
  host = unlist(display_rules, use.names = FALSE),
  rule = rep(ifelse(names(display_rules) == "shown", NA_character_, names(display_rules)),
             lengths(display_rules)),
  stringsAsFactors = FALSE
)
display_rule_cases$high <- display_rule_cases$rule
display_rule_cases$high[match(names(high_rules), display_rule_cases$host)] <- high_rules

# For each host, whether each of its labels is in xn-- form in the display.
kept_labels <- function(checked) {
  Map(function(display, unicode) {
    strsplit(display, ".", fixed = TRUE)[[1L]] != strsplit(unicode, ".", fixed = TRUE)[[1L]]
  }, checked$display, checked$unicode)
}

test_that("each display rule keeps its lookalikes and shows the hosts of the scripts it touches", {
  for (version in unicode_versions()$version) {
    for (level in c("moderate", "high")) {
      checked <- host_check(display_rule_cases$host, unicode_version = version, level = level)
      expected <- if (level == "high") display_rule_cases$high else display_rule_cases$rule
      expect_identical(setNames(checked$display_rule, display_rule_cases$host),
                       setNames(expected, display_rule_cases$host),
                       label = paste("display_rule under", version, level))
      shown <- is.na(expected)
      expect_identical(checked$display[shown], checked$unicode[shown])
      expect_true(all(checked$display[!shown] != checked$unicode[!shown]))
      # A kept label is the host's own ASCII label: the display is the same host.
      expect_identical(host_normalize(checked$display, unicode_version = version), checked$ascii)
      expect_identical(host_to_unicode(display_rule_cases$host, unicode_version = version,
                                       safe = TRUE, level = level),
                       checked$display)
    }
  }
})

test_that("marks that Unicode 17.0.0 made Restricted are kept by identifier_status from then on", {
  # A kana voicing mark and a Hebrew point on Latin letters.
  hosts <- c("a\u3099b.com", "ab\u05b4c.com")
  for (version in c("15.1.0", "16.0.0")) {
    expect_identical(host_check(hosts, unicode_version = version)$display_rule,
                     rep("mark_script", 2))
  }
  expect_identical(host_check(hosts, unicode_version = "17.0.0")$display_rule,
                   rep("identifier_status", 2))
})

test_that("the spoofs that browsers keep in xn-- form stay so, and safe = FALSE shows them", {
  h <- c("xn--gogle-lkg.com", "xn--pixel-8fd.com", "xn--abcdef-dg0c.com",
         "google.xn--comevil-v04f.jp", "xn--office65-l04a.com", "xn--googlecom-5pa.com")
  expect_identical(host_to_unicode(h, safe = TRUE), h)
  expect_identical(host_check(h)$display_rule,
                   c("ascii_lookalike", "dot_above", "lookalike_punctuation", "cjk_pattern",
                     "digit_lookalike", "lookalike_punctuation"))
  expect_identical(host_to_unicode(h),
                   c("g\u0585ogle.com", "pi\u0307xel.com", "abc\u2010def.com",
                     "google.com\u30ceevil.jp", "office\u10d965.com", "google\u00b7com.com"))
  # The package's own skeleton sees the first for what it imitates.
  expect_identical(host_skeleton(h[1]), host_skeleton("google.com"))
})

test_that("level = \"high\" keeps every label that \"moderate\" keeps", {
  hosts <- c(display_rule_cases$host,
             paste(display_rule_cases$host, rev(display_rule_cases$host), sep = "."))
  for (version in unicode_versions()$version) {
    moderate <- host_check(hosts, unicode_version = version)
    high <- host_check(hosts, unicode_version = version, level = "high")
    expect_identical(high[c("ascii", "unicode", "valid", "error_code")],
                     moderate[c("ascii", "unicode", "valid", "error_code")])
    expect_true(all(unlist(kept_labels(high)) >= unlist(kept_labels(moderate))))
    expect_true(sum(unlist(kept_labels(high))) > sum(unlist(kept_labels(moderate))))
  }
})

test_that("level takes \"moderate\" or \"high\" and nothing else", {
  host <- "g\u0585ogle.com"
  expect_identical(host_to_unicode(host, safe = TRUE), "xn--gogle-lkg.com")
  expect_identical(host_check(host), host_check(host, level = "moderate"))
  expect_identical(host_check(host, level = "high")$display_rule, "restriction_level")
  # Without safe = TRUE the level changes nothing.
  expect_identical(host_to_unicode(host, level = "high"), host)
  wrong <- list("strict", "High", NA, NA_character_, 2, c("high", "moderate"), character(0), NULL)
  for (level in wrong) {
    expect_error(host_to_unicode(host, safe = TRUE, level = level),
                 "`level` must be \"moderate\" or \"high\", not ", fixed = TRUE)
    expect_error(host_check(host, level = level),
                 "`level` must be \"moderate\" or \"high\", not ", fixed = TRUE)
  }
  expect_error(host_check(host, level = "strict"),
               "`level` must be \"moderate\" or \"high\", not \"strict\".", fixed = TRUE)
})
