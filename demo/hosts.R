# A sample of host names as they turn up in logs and crawls: plain ASCII in
# odd case, IDNs in several scripts, hosts already in xn-- form, and broken
# ones. For each: its normalised host (NA where rejected), its Punycode and
# Unicode forms, and why the domain rules refuse it, if they do.
library(ravelin)
options(width = 160)

hosts <- c(
  "Example.COM",
  "www.bücher.de",
  "MÜNCHEN.example",
  "faß.de",
  "παράδειγμα.δοκιμή",
  "пример.рф",
  "مثال.إختبار",
  "דוגמה.בדיקה",
  "उदाहरण.भारत",
  "例え.テスト",
  "예시.한국",
  "ตัวอย่าง.ไทย",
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
