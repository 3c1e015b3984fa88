# A sample of host names as they turn up in logs and crawls: plain ASCII in
# odd case, IDNs in several scripts, hosts already in xn-- form, and broken
# ones, each checked once by host_check() under the rules browsers apply
# (UTS #46 processing with the URL Standard's host rules): its ASCII and
# Unicode forms, or the rule it breaks and the label where it broke.
library(ravelin)
options(width = 160)

hosts <- c(
  "Example.COM",
  "www.b\u00fccher.de",
  "M\u00dcNCHEN.example",
  "fa\u00df.de",
  "\u03c0\u03b1\u03c1\u03ac\u03b4\u03b5\u03b9\u03b3\u03bc\u03b1.\u03b4\u03bf\u03ba\u03b9\u03bc\u03ae",
  "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",
  "\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631",
  "\u05d3\u05d5\u05d2\u05de\u05d4.\u05d1\u05d3\u05d9\u05e7\u05d4",
  "\u0909\u0926\u093e\u0939\u0930\u0923.\u092d\u093e\u0930\u0924",
  "\u4f8b\u3048.\u30c6\u30b9\u30c8",
  "\uc608\uc2dc.\ud55c\uad6d",
  "\u0e15\u0e31\u0e27\u0e2d\u0e22\u0e48\u0e32\u0e07.\u0e44\u0e17\u0e22",
  "xn--bcher-kva.de",
  "XN--FA-HIA.DE",
  "shop\u3002example\uff0ecom",
  "a_b.example",
  "-leading-hyphen.example",
  "xn--bcher-KVA.de",
  "a..b.example",
  "123.\u05d0\u05d1",
  "exa\u2488mple.com",
  NA
)

checked <- host_check(hosts)

cat("ravelin", format(utils::packageVersion("ravelin")),
    "- Unicode", normalization_unicode_version(), "\n\n")
cat("Each host as host_check() sees it, with the rules browsers apply:\n",
    "  ascii        the host a browser sends to DNS, as host_normalize() gives it\n",
    "  unicode      the same host in Unicode, for people, as host_to_unicode() gives it\n",
    "  error_code   the rule a rejected host breaks (both forms are then NA)\n",
    "  error_label  the label, counted from 1, where it broke\n\n", sep = "")
print(checked[, c("host", "ascii", "unicode", "error_code", "error_label")], right = FALSE)
cat("\n", sum(checked$valid, na.rm = TRUE), " hosts are accepted and ",
    sum(!checked$valid, na.rm = TRUE), " rejected; ", sum(is.na(checked$valid)),
    " is missing (NA), which is neither.\n", sep = "")

# Browsers accept underscores and hyphens at either end of a label; the
# stricter flags of UTS #46 reject them.
strict <- host_check(hosts, check_hyphens = TRUE, use_std3_ascii_rules = TRUE)
only_strict <- which(checked$valid & !strict$valid)
cat("With check_hyphens and use_std3_ascii_rules on, also rejected: ",
    paste0(hosts[only_strict], " (", strict$error_code[only_strict], ")", collapse = ", "),
    ".\n", sep = "")

# Hosts that look alike: the safe display form keeps a label that could
# mislead in its xn-- form, and equal skeletons tell whose host it imitates.
brands <- c("apple.com", "paypal.com", "google.com")
seen <- c("xn--80ak6aa92e.com", "paypa1.com", "g\u043e\u043egle.com", "xn--gogle-lkg.com",
          "google.xn--comevil-v04f.jp", "xn--googlecom-5pa.com", "www.b\u00fccher.de",
          "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444", "\u0455\u0441\u043e\u0440\u0435.ru")
looks <- host_check(seen)
imitates <- brands[match(host_skeleton(seen), host_skeleton(brands))]
cat("\nLookalikes:\n",
    "  display       the form safe to show: a label that could mislead stays in its xn-- form\n",
    "  display_rule  the rule that kept it so (NA: every label is shown in Unicode)\n",
    "  imitates      the brand host with the same skeleton, which looks alike\n\n", sep = "")
print(data.frame(host = seen, unicode = looks$unicode, display = looks$display,
                 display_rule = looks$display_rule, imitates = imitates,
                 stringsAsFactors = FALSE), right = FALSE)

# Whose host is it? The hosts of a log grouped by site (registrable domain,
# from the Public Suffix List): every form of one host finds the same site,
# and a private suffix (github.io, blogspot.com) makes each customer a site.
log_urls <- c(
  "https://www.bbc.co.uk/news", "http://NEWS.BBC.CO.UK/sport", "https://bbc.co.uk/",
  "https://alice.github.io/notes", "https://bob.github.io/", "https://bob.github.io/cv",
  "https://www.b\u00fccher.de/angebote", "http://xn--bcher-kva.de/impressum",
  "https://example.blogspot.com/2024/", "https://shop.example.com.au/cart",
  "https://www.city.kobe.jp/", "https://www.\u98df\u72ee.\u516c\u53f8.cn/",
  "http://xn--85x722f.xn--55qx5d.cn/menu", "https://\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444/",
  "https://m.example.co.jp/", "http://192.168.0.1:8080/admin", "https://co.uk/"
)
log_hosts <- url_host(log_urls)
parts <- host_parts(log_hosts)
cat("\nSites (registrable domains, from the Public Suffix List of ",
    suffix_list_info()$date[[1L]], "):\n", sep = "")
print(data.frame(host = log_hosts, site = parts$site, suffix = parts$suffix,
                 section = parts$section, stringsAsFactors = FALSE), right = FALSE)
cat("\nHosts per site, in the readable form (an address or a bare suffix has no site):\n")
per_site <- sort(table(registrable_domain(log_hosts, form = "unicode"), useNA = "ifany"),
                 decreasing = TRUE)
print(data.frame(site = names(per_site), hosts = as.vector(per_site), stringsAsFactors = FALSE),
      right = FALSE)

# Which hosts of a log imitate the sites a bank protects, and how: one call,
# the targets indexed once; the brands' own hosts never match.
brands <- c("paypal.com", "wellsfargo.com", "chase.com", "amazon.com", "amazon.de")
seen <- c("www.paypal.com", "secure.chase.com", "www.amazon.de", "www.bbc.co.uk",
          "\u0440\u0430\u0443\u0440\u0430l.com", "\u1e89ellsfargo.com", "chasse.com",
          "pay.pal.com", "amazon.co", "paypal.com.secure-check.net", "paypal-login.com",
          "paypalcom.net", "mail.example.org")
cat("\nLookalikes of", paste(brands, collapse = ", "), "in a log:\n")
print(host_lookalike(seen, brands), right = FALSE)
