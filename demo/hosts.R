# A sample of host names as they turn up in logs and crawls: plain ASCII in
# odd case, IDNs in several scripts, hosts already in xn-- form, and broken
# ones. For each: its normalised host (NA where rejected), its Punycode and
# Unicode forms, and why the domain rules refuse it, if they do.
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

result <- data.frame(
  input = hosts,
  normalized = host_normalize(hosts),
  punycode = puny_encode(hosts),
  unicode = puny_decode(hosts),
  error_code = validate_domain(hosts)$error_code,
  stringsAsFactors = FALSE
)

cat("ravelin", format(utils::packageVersion("ravelin")),
    "- Unicode", normalization_unicode_version(), "\n\n")
print(result, right = FALSE)
cat("\n", sum(!is.na(result$normalized)), " of ", length(hosts),
    " hosts normalise; ", sum(!validate_domain(hosts)$valid),
    " fail the strict domain rules.\n", sep = "")

# Hosts that look alike: the safe display form keeps a label that could
# mislead in its xn-- form, and equal skeletons tell whose host it imitates.
brands <- c("apple.com", "paypal.com", "google.com")
seen <- c("xn--80ak6aa92e.com", "paypa1.com", "g\u043e\u043egle.com", "www.b\u00fccher.de",
          "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444")
checked <- host_check(seen)
imitates <- brands[match(host_skeleton(seen), host_skeleton(brands))]
cat("\nLookalikes:\n")
print(data.frame(input = seen, unicode = checked$unicode, display = checked$display,
                 display_rule = checked$display_rule, imitates = imitates,
                 stringsAsFactors = FALSE), right = FALSE)
