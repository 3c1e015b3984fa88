#' Normalise host names as browsers do (UTS #46)
#'
#' Brings each host name into the ASCII form that a browser sends to DNS:
#' characters are mapped through the IDNA mapping table of the chosen Unicode
#' version (upper case to lower case, full-width forms to ASCII, ignorable
#' characters dropped, `。` to `.`), normalised to NFC, checked label by label,
#' and labels with non-ASCII characters are written as `xn--` Punycode.
#' Labels that arrive as `xn--` are decoded and checked too, and must be the
#' exact Punycode form of their text. Processing is nontransitional: `ß`, `ς`
#' and the zero-width joiners are kept, not replaced.
#'
#' Two rules always apply: the joiner rules (a zero-width joiner or non-joiner
#' only in the contexts that need it) and, for a host holding right-to-left
#' text, the bidi rule on every label. A host that breaks any rule gives `NA`;
#' [host_check()] tells which rule and in which label, and [host_to_unicode()]
#' gives the readable form of the same hosts.
#'
#' With `url_rules = FALSE`, only a literal `.` at the very end marks the
#' root: one trailing `.` is kept (`"example.com."` stays `"example.com."`),
#' and an empty label anywhere else, a trailing ideographic full stop (`。`,
#' U+3002) or one of its kin (`．`, `｡`) included, rejects the host:
#' `"a..b"` and `"example.com。"` give `NA`.
#'
#' The three flags default to what browsers use when they parse a URL's host
#' (all off). Turning them on makes processing stricter:
#' \describe{
#'   \item{`check_hyphens`}{rejects labels that start or end with a hyphen or
#'     have hyphens in both the third and fourth positions: `-a.example` and
#'     `ab--c.example` give `NA`. It rejects real hosts such as
#'     `-foo.blogspot.com` and `r3---sn-abc.example.net`.}
#'   \item{`use_std3_ascii_rules`}{limits ASCII to letters, digits and
#'     hyphens: `a_b.example` and `a b.example` give `NA`. Underscores are
#'     common in real names (`_dmarc.example.com`, service records). With it
#'     off (the default), other ASCII characters are kept as they are, except
#'     those that `url_rules` refuses.}
#'   \item{`verify_dns_length`}{rejects labels over 63 bytes, names over
#'     253 bytes, counted in the ASCII result, and empty labels (with
#'     `url_rules` too): a host with a 64-letter label gives `NA`.}
#' }
#'
#' @section URL rules:
#' With `url_rules = TRUE` (the default) a host is read as browsers read the
#' host of an `http`, `https`, `ws`, `wss` or `ftp` URL: the URL Standard's
#' host parser, step by step. With the default flags the results are the
#' URL Standard's, as in its own tests of domain to ASCII.
#' \enumerate{
#'   \item A host that starts with `[` must end with `]`, and what stands
#'     between is an IPv6 address: eight groups of up to four hex digits,
#'     one `::` standing for a run of zero groups, and an IPv4 address in
#'     place of the last two groups. It is written the standard way: lower
#'     case, no leading zeros, the first longest run of two or more zero
#'     groups as `::`, in brackets. `"[0:0::1]"` gives `"[::1]"`,
#'     `"[::127.0.0.1]"` gives `"[::7f00:1]"`.
#'   \item Otherwise percent escapes are decoded (`"ex%41mple.com"` is
#'     `"exAmple.com"`, an escaped `.` splits labels), and the bytes must be
#'     UTF-8.
#'   \item The host is brought to ASCII by UTS #46 as described above, with
#'     two differences. Empty labels are allowed (unless
#'     `verify_dns_length = TRUE`): `"a..b"` stays `"a..b"` and
#'     `"a.b.c。d。"` gives `"a.b.c.d."`; only the empty host is rejected.
#'     And a label of ASCII digits alone is not held to the bidi rule, as
#'     browsers do: `"1.ي"` gives `"1.xn--mhb"`, where UTS #46's own test file
#'     rejects it. A host whose result holds a code point browsers refuse in a
#'     host (the URL Standard's forbidden domain code points: C0 controls,
#'     space, `#`, `%`, `/`, `:`, `<`, `>`, `?`, `@`, `[`, `\`, `]`, `^`, `|`
#'     and DEL) is rejected, whether it was typed, escaped or mapped so:
#'     `"a b.com"`, `"a%20b.com"`, `"evil.com／google.com"` (a full-width
#'     solidus) and `"accounts.google.com＠evil.example"` give `NA`. The
#'     underscore is allowed (`_dmarc.example.com` passes).
#'   \item A result that ends in a number (its last label, a trailing empty
#'     one aside, is all digits or `0x` and hex digits) must be an IPv4
#'     address: at most four parts, each decimal, hex (`0x`) or octal (a
#'     leading `0`), every part but the last at most 255 and the last filling
#'     the bytes left. It is written as four decimal bytes: `"0x7f.1"` gives
#'     `"127.0.0.1"`, `"3232235777"` gives `"192.168.1.1"`, while
#'     `"1.2.3.4.5"`, `"foo.09"` and `"0x100000000"` give `NA`.
#' }
#' [host_check()] tells an address from a domain (its `type` column) and
#' why a host was rejected.
#'
#' Some URL parsers check less: ada (`adaR::ada_get_hostname()`) keeps
#' `xn--` labels that do not decode to a valid label (`"xn--abc-.com"`,
#' `"xn--a.com"`, `"xn--zn7c.com"` holding U+FFFD, `"xn--1ug.example"` a lone
#' zero-width joiner) and hosts that break the bidi rule (`"-x.ي"`), all of
#' which the URL Standard's own tests reject, as `host_normalize()` does. With `url_rules = FALSE` the results are plain
#' UTS #46, as ICU's `uidna_nameToASCII()` gives them: no percent decoding,
#' no addresses, no forbidden code points.
#'
#' @param hosts A character vector of host names (without scheme, port or
#'   path). Factors are converted to character, and a vector of `NA` alone
#'   (logical) counts as missing hosts. A matrix or array is read as the
#'   vector of its elements, column by column: its dimensions are dropped.
#'   Strings marked Latin-1, and unmarked strings in a Latin-1 session, are
#'   translated to UTF-8; other unmarked strings are read as UTF-8 bytes, in a
#'   C or POSIX locale too.
#' @param unicode_version The Unicode version whose data is used, one of
#'   `unicode_versions()$version`; by default the newest.
#' @param check_hyphens,use_std3_ascii_rules,verify_dns_length `TRUE` or
#'   `FALSE`; see Details.
#' @param url_rules `TRUE` (the default) to read hosts as browsers read a
#'   URL's host, `FALSE` for plain UTS #46; see "URL rules".
#' @return A character vector of the same length as `hosts`, with its names:
#'   the normalised ASCII host, or `NA` where `hosts` is `NA` or the host is
#'   rejected. An unsupported `unicode_version` is an error.
#' @export
#' @examples
#' host_normalize(c("Bücher.DE", "faß.de", "xn--bcher-kva.de", "EXAMPLE.com.", NA))
#'
#' # Rejected hosts become NA
#' host_normalize(c("xn--abc-", "exa\u2488mple.com", "foo.09"))
#'
#' # As browsers read a URL's host, and plain UTS #46
#' hosts <- c("x..xn--zca", "a.b.c\u3002d\u3002", "1.\u064a", "[0:0::1]", "0x7f.1",
#'            "1.2.3.4.5", "ex%41mple.com", "a b.com", "evil.com\uff0fgoogle.com")
#' host_normalize(hosts)
#' host_normalize(hosts, url_rules = FALSE)
#'
#' # The flags
#' host_normalize(c("ab--c.example", "a_b.example"))
#' host_normalize(c("ab--c.example", "a_b.example"),
#'                check_hyphens = TRUE, use_std3_ascii_rules = TRUE)
#'
#' # A character that is new in Unicode 17.0.0
#' host_normalize("\u0c5c.example", unicode_version = "16.0.0")
#' host_normalize("\u0c5c.example", unicode_version = "17.0.0")
host_normalize <- function(hosts,
                           unicode_version = normalization_unicode_version(),
                           check_hyphens = FALSE,
                           use_std3_ascii_rules = FALSE,
                           verify_dns_length = FALSE,
                           url_rules = TRUE) {
  check_flag(url_rules, "url_rules")
  # Two routines, so that the plain UTS #46 one keeps its arguments.
  routine <- if (url_rules) host_normalize_url_cpp else host_normalize_cpp
  call_host_routine(function(...) routine(...), hosts, unicode_version, check_hyphens,
                    use_std3_ascii_rules, verify_dns_length)
}

#' The readable form of host names (UTS #46 ToUnicode)
#'
#' Processes each host exactly as [host_normalize()] does (the same mapping,
#' NFC, decoding of `xn--` labels and checks, under the same flags and Unicode
#' version) but writes every label in its Unicode form: the form to show
#' people. A host is rejected (`NA`) exactly when [host_normalize()] rejects
#' it; [host_check()] tells why. One trailing `.` is kept. With
#' `url_rules = TRUE` an IP address is given in the form [host_normalize()]
#' gives it (`"0x7f.1"` gives `"127.0.0.1"`), and percent escapes are
#' decoded first.
#'
#' [puny_decode()] is the raw Punycode codec: it neither maps nor checks, so
#' it shows `"xn--abc-.com"` as `"abc.com"` and decodes labels into text no
#' browser would accept. Use `host_to_unicode()` for display.
#'
#' For every accepted host `h`, `host_normalize(host_to_unicode(h))` is
#' `host_normalize(h)`, and `host_to_unicode(host_normalize(h))` is
#' `host_to_unicode(h)`.
#'
#' @section Safe display:
#' The Unicode form can mislead: `аррӏе.com`, written in Cyrillic, is not
#' `apple.com` but reads the same. With `safe = TRUE` each label is shown in
#' Unicode only when it passes every rule below, and is otherwise shown in
#' its `xn--` form, the form DNS uses, which misleads nobody. The first five
#' rules are the checks of UTS #39 (Unicode Security Mechanisms); the others
#' are what browsers add to them. Only labels with a non-ASCII character are
#' judged: ASCII labels always pass. [host_check()] tells which rule kept a
#' label (its `display_rule` column).
#'
#' The character sets that Unicode's data defines (Identifier_Status,
#' Script_Extensions, decimal digits, nonspacing marks and the prototypes of
#' `confusables.txt`) are those of `unicode_version`; the few characters
#' named below in lists are the package's own choice. "The top-level label"
#' is the host's last label, and a character's neighbours are the characters
#' just before and just after it in its label. The rules are checked in this
#' order, and the first that a label breaks is its `display_rule`:
#' \describe{
#'   \item{`identifier_status`}{every non-ASCII character has the
#'     Identifier_Status Allowed: characters of historic or limited-use
#'     scripts, symbols and compatibility forms are Restricted. The Cherokee
#'     `ꭰ` in `ꭰꭱꭲ.com` keeps its label as `xn--`.}
#'   \item{`restriction_level`}{the label is at most Moderately Restrictive:
#'     written in one script (characters common to all scripts, such as
#'     digits and `-`, count as any script), or Latin with Han and Japanese
#'     kana, or with Han and Bopomofo, or with Han and Hangul, or Latin with
#'     one other Recommended script other than Cyrillic and Greek.
#'     `gооgle.com` with two Cyrillic `о` mixes Latin and Cyrillic and is
#'     kept; `sonyストア.jp` (Latin and Katakana) and `mañana.com` are shown.
#'     With `level = "high"` the label must be Highly Restrictive: the same
#'     without Latin with one other script, so that `gօogle.com` (Latin and
#'     Armenian) is kept by this rule, while `sonyストア.jp` is still shown.}
#'   \item{`mixed_numbers`}{all decimal digits of the label are of one
#'     system: `a1२.example`, mixing an ASCII `1` with a Devanagari `२`,
#'     is kept.}
#'   \item{`nonspacing_marks`}{no nonspacing mark twice in a row and no more
#'     than four in a row (counted in the decomposed form): a Devanagari
#'     label with a doubled nukta, `क़़.example`, is kept.}
#'   \item{`whole_script_confusable`}{a label written wholly in one script
#'     other than Latin whose [host_skeleton()] is ASCII letters, digits and
#'     hyphens only is kept: `аррӏе.com` and `ѕсоре.com` are shown as
#'     `xn--80ak6aa92e.com` and `xn--e1argc3h.com`. Under a top-level label
#'     in the label's own script (see below) it is shown: `ѕсоре.ru` and
#'     `аррӏе.рф`.}
#'   \item{`mark_script`}{a nonspacing mark sits on a letter of another
#'     script (their Script_Extensions have no script in common): an Arabic
#'     fatha on a Latin letter, `abَc.com` (kept as `xn--abc-53e.com`), or
#'     the kana voicing marks U+3099 and U+309A on a letter that is not kana
#'     (from Unicode 17.0.0 on, these marks and the Hebrew points are
#'     Restricted, and `identifier_status` keeps such labels first). A mark
#'     that Unicode leaves to every script (Inherited) is fine on any
#'     letter. From Unicode 16.0.0 on, the common accents name the scripts
#'     that use them (the acute U+0301: Latin, Greek, Cyrillic and a few
#'     others), so `á.com` is shown but an acute on kana, Han or Arabic is
#'     kept; under 15.1.0 it is Inherited.}
#'   \item{`dot_above`}{a dot above (U+0307) on `i`, `j` or `l`, or any mark
#'     on the dotless `ı` or `ȷ`, which reads as a plain `i` or `j`:
#'     `pi̇xel.com` (an `i` with a second dot) is kept as `xn--pixel-8fd.com`,
#'     and so are `j̇ack.com` and `pı̀xel.com`.}
#'   \item{`country_letter`}{`þ` and `ð` only under `is` and `fo`, and `ə`
#'     only under `az`: elsewhere they read as `p`, `d` and `e`.
#'     `þhktb.com` is kept; `þingvellir.is` is shown.}
#'   \item{`lookalike_punctuation`}{no character that reads as the
#'     punctuation by which a reader parses a host or URL: a non-ASCII
#'     character whose `confusables.txt` prototype is one of
#'     `- . / \ : ' , = ? @ # _ ~ ; " & % + !` or the middle dot `·`
#'     (U+00B7), unless it is a letter of an alphabet, a digit or a spacing
#'     mark, which readers of its script read as such (the Hebrew yod `י`,
#'     the Persian zero `۰`, the Devanagari visarga `ः`); the middle dot
#'     itself; and the Armenian hyphen `֊` (U+058A) and the solidus overlays
#'     U+0337 and U+0338, which `confusables.txt` leaves out. Modifier
#'     letters such as the Hawaiian okina `ʻ` (U+02BB) read as an
#'     apostrophe. `abc‐def.com` (a U+2010 HYPHEN) is kept as
#'     `xn--abcdef-dg0c.com` and `google·com.com` as `xn--googlecom-5pa.com`.
#'     The one exception is Catalan's `l·l` under `cat`: `col·legi.cat` is
#'     shown. The Japanese marks of the next rule are judged there.}
#'   \item{`cjk_pattern`}{the Japanese prolonged sound mark `ー` (U+30FC)
#'     and middle dot `・` (U+30FB) only beside Hiragana or Katakana, the
#'     iteration marks `ヽ` and `ヾ` (U+30FD, U+30FE) only after Katakana,
#'     and the strokes that read as `/`, `\`, `-` or `|` (the Katakana `ノ`
#'     U+30CE and the ideographs `丿` U+4E3F, `丶` U+4E36, `乀` U+4E40, `乁`
#'     U+4E41, `一` U+4E00 and `丨` U+4E28) never beside a letter or digit
#'     that is not Chinese, Japanese or Korean. `google.comノevil.jp` is
#'     kept as `google.xn--comevil-v04f.jp` and `example.com丶test.jp` as
#'     `example.xn--comtest-k63k.jp`; `ラーメン.jp` and `例え.テスト` are
#'     shown.}
#'   \item{`digit_lookalike`}{no letter that reads as a digit beside a
#'     decimal digit: a character whose `confusables.txt` prototype is an
#'     ASCII digit, and the Cyrillic `з` (read as 3), the Georgian `კ` (3)
#'     and the Armenian `շ` (2), which `confusables.txt` leaves out. Of what
#'     a host can hold, the data gives the Cyrillic `б` (read as 6) and the
#'     Oriya visarga `ଃ` (read as 8), so the rule touches Cyrillic, Oriya,
#'     Georgian and Armenian labels: `officeკ65.com` is kept as
#'     `xn--office65-l04a.com`, and `1շ.com` and `з4.ru` are kept too.
#'     (`1б.com` is kept already by `whole_script_confusable`: its skeleton
#'     is `16`.)}
#'   \item{`ascii_lookalike`}{a label whose [host_skeleton()] is ASCII
#'     letters, digits and hyphens only reads as an ASCII name, whatever
#'     scripts it mixes, and is kept: `gօogle.com` (an Armenian `օ`) as
#'     `xn--gogle-lkg.com`, and `bսs.com`, `fo૦.com` (a Gujarati zero) and
#'     `bakı.az`, whose dotless `ı` reads as an `i`. A ligature that reads
#'     as two ASCII letters or more (a character whose `confusables.txt`
#'     prototype, or that of a piece of its decomposition, is more than one
#'     character: `æ` as `ae`, `œ` as `oe`) is no letter a reader mistakes
#'     for another, so `bærum.no` and `œuvre.fr` are shown. Under their own
#'     top-level labels `þ`, `ð` and `ə` do not read as ASCII: `þhktb.is`
#'     is shown.}
#' }
#'
#' A label in a script that the users of its top-level label type is what
#' they expect to see: `whole_script_confusable` and `ascii_lookalike` leave
#' it shown. That is a top-level label written in the label's script
#' (`ѕсоре.рус`, `аррӏе.москва`), or the code of a country whose main
#' script it is: Cyrillic under `ru`, `by`, `bg`, `kz`, `mk`, `mn`, `rs`,
#' `ua`, `рф`, `бел`, `бг`, `қаз`, `мкд`, `мон`, `срб` and `укр`; Greek
#' under `gr` and `ελ`; Armenian under `am` and `հայ`; Georgian under `ge`
#' and `გე`. So `пример.рф` and `ѕсоре.ru` are shown, while `bücher.de`,
#' `한국.kr`, `cuillère.com` and the others above are shown under any
#' top-level label.
#'
#' `level = "high"` keeps every label that `"moderate"` keeps, and more.
#' It is UTS #39's Highly Restrictive level, the one a major browser applies
#' by default.
#'
#' Unicode 17.0.0 made many characters Restricted that earlier versions
#' allowed, among them Bopomofo, the Gurmukhi and Oriya digits and most
#' ideographs of the CJK extensions: under 17.0.0 `identifier_status` keeps
#' labels holding them that 16.0.0 shows. That is Unicode's decision, and
#' the package follows it; `unicode_version = "16.0.0"` gives the earlier
#' judgement.
#'
#' @inheritParams host_normalize
#' @param check_hyphens,use_std3_ascii_rules,verify_dns_length,url_rules
#'   `TRUE` or `FALSE`, as in [host_normalize()]; `verify_dns_length` counts
#'   bytes in the ASCII form.
#' @param safe `TRUE` to show a label that could mislead in its `xn--` form;
#'   see "Safe display". `FALSE` (the default) shows every label in Unicode.
#' @param level How strict the safe display is about labels that mix
#'   scripts: `"moderate"` (the default) or `"high"`; see "Safe display".
#' @return A character vector of the same length as `hosts`, with its names,
#'   marked as UTF-8 where it holds non-ASCII text: the Unicode form of each
#'   host (with `safe = TRUE`, the safe display form), or `NA` where `hosts`
#'   is `NA` or the host is rejected.
#' @seealso [host_check()] for both forms, the safe display form and the
#'   reason a host is rejected; [host_skeleton()] to find hosts that look
#'   alike.
#' @export
#' @examples
#' host_to_unicode(c("xn--bcher-kva.de", "Bücher.DE", "XN--FA-HIA.de", "example.com.", NA))
#'
#' # The raw codec shows what the host rules reject
#' hosts <- c("xn--abc-.com", "xn--a.example")
#' puny_decode(hosts)
#' host_to_unicode(hosts)
#'
#' # Safe display: lookalikes stay in their xn-- form
#' host_to_unicode(c("аррӏе.com", "bücher.de", "gооgle.com", "пример.рф"), safe = TRUE)
#' host_to_unicode(c("xn--gogle-lkg.com", "xn--pixel-8fd.com", "xn--abcdef-dg0c.com",
#'                   "google.xn--comevil-v04f.jp", "xn--office65-l04a.com",
#'                   "xn--googlecom-5pa.com", "col·legi.cat", "ѕсоре.ru"), safe = TRUE)
#'
#' # The stricter level keeps Latin mixed with one other script
#' host_to_unicode(c("gօogle.com", "sonyストア.jp"), safe = TRUE, level = "high")
host_to_unicode <- function(hosts,
                            unicode_version = normalization_unicode_version(),
                            check_hyphens = FALSE,
                            use_std3_ascii_rules = FALSE,
                            verify_dns_length = FALSE,
                            url_rules = TRUE,
                            safe = FALSE,
                            level = c("moderate", "high")) {
  check_flag(url_rules, "url_rules")
  check_flag(safe, "safe")
  level <- check_display_level(level)
  call_host_routine(function(...) host_to_unicode_cpp(..., url_rules, safe, level), hosts,
                    unicode_version, check_hyphens, use_std3_ascii_rules, verify_dns_length)
}

#' Skeletons of host names, to find hosts that look alike (UTS #39)
#'
#' The skeleton of a host is computed from its Unicode form (what
#' [host_to_unicode()] gives): the text is decomposed (NFD), invisible
#' (default ignorable) characters are removed, every character is replaced
#' by the prototype of the characters it can be confused with, from
#' Unicode's `confusables.txt`, and the result is decomposed again. Two hosts
#' whose skeletons are equal look alike: `раураl.com` (Cyrillic `р`, `а`,
#' `у`), `paypa1.com` and `paypal.com` have one skeleton.
#'
#' A skeleton is for comparing, never for display: it is not a host, it
#' often reads oddly (`m` becomes `rn`) and it changes when Unicode revises
#' `confusables.txt`, so compare skeletons made under one `unicode_version`.
#'
#' @inheritParams host_to_unicode
#' @return A character vector of the same length as `hosts`, with its names,
#'   marked as UTF-8 where it holds non-ASCII text: the skeleton of each host,
#'   or `NA` where `hosts` is `NA` or the host is rejected.
#' @seealso [host_to_unicode()] with `safe = TRUE` to show hosts without
#'   misleading, and the vignette's section on lookalikes.
#' @export
#' @examples
#' host_skeleton(c("paypal.com", "раураl.com", "paypa1.com", "PayPal.com"))
#'
#' # Which hosts of a log look like a brand's host but are not it
#' brands <- c("paypal.com", "apple.com")
#' seen <- c("paypal.com", "xn--80aa0cbo65f.com", "xn--80ak6aa92e.com", "example.org")
#' lookalike <- host_skeleton(seen) %in% host_skeleton(brands) &
#'   !host_normalize(seen) %in% host_normalize(brands)
#' seen[lookalike]
host_skeleton <- function(hosts,
                          unicode_version = normalization_unicode_version(),
                          check_hyphens = FALSE,
                          use_std3_ascii_rules = FALSE,
                          verify_dns_length = FALSE,
                          url_rules = TRUE) {
  check_flag(url_rules, "url_rules")
  call_host_routine(function(...) host_skeleton_cpp(..., url_rules), hosts, unicode_version,
                    check_hyphens, use_std3_ascii_rules, verify_dns_length)
}

#' Check host names: both forms, or why a host is rejected
#'
#' Processes each host once, as [host_normalize()] and [host_to_unicode()] do,
#' and reports its ASCII and Unicode forms or the first rule it breaks, with
#' the label where it broke.
#'
#' The reasons (`error_code`), with the UTS #46 conditions they stand for:
#' \describe{
#'   \item{`invalid_utf8`}{the host is not valid UTF-8;}
#'   \item{`empty_label`}{the host is empty, or has an empty label (`"a..b"`,
#'     `".a"`, a trailing `。`) with `url_rules = FALSE` or
#'     `verify_dns_length = TRUE`;}
#'   \item{`disallowed`}{a code point that host names may not hold, after
#'     mapping or in a decoded `xn--` label (V7);}
#'   \item{`std3_disallowed`}{an ASCII character other than a letter, digit
#'     or hyphen, with `use_std3_ascii_rules = TRUE` (U1);}
#'   \item{`invalid_punycode`}{an `xn--` label that does not decode, decodes
#'     to nothing or to ASCII only, or is not the encoder's own form (P4);}
#'   \item{`not_nfc`}{a decoded label not in NFC (V1);}
#'   \item{`hyphen_3_4`}{hyphens in the third and fourth positions, with
#'     `check_hyphens = TRUE` (V2);}
#'   \item{`hyphen_start_end`}{a hyphen first or last in a label, with
#'     `check_hyphens = TRUE` (V3);}
#'   \item{`xn_prefix`}{a label whose Unicode form begins with `xn--` (V4);}
#'   \item{`leading_combining_mark`}{a label beginning with a combining mark
#'     (V6);}
#'   \item{`joiner_context`}{a zero-width joiner or non-joiner outside the
#'     contexts that need it (C1, C2);}
#'   \item{`bidi_rule`}{a host with right-to-left text breaks the bidi rule
#'     (B1 to B6);}
#'   \item{`label_too_long`, `name_too_long`}{over 63 bytes in a label or 253
#'     in the name, counted in the ASCII form, with `verify_dns_length = TRUE`
#'     (A4_2, A4_1);}
#'   \item{`forbidden_code_point`}{a code point that browsers refuse in a
#'     host, typed, escaped or mapped so (a space, `/`, `@`, `%`, a control,
#'     ...), with `url_rules = TRUE`. With `use_std3_ascii_rules = TRUE`,
#'     which refuses all of them, the reason is `std3_disallowed`.}
#' }
#' With `url_rules = TRUE`, a host that ends in a number and is no IPv4
#' address, and a bracketed host that is no IPv6 address, are rejected for
#' the URL Standard's reasons (`error_label` is the failing part of an IPv4
#' address, `NA` for IPv6):
#' \describe{
#'   \item{`ipv4_too_many_parts`}{more than four parts (`"1.2.3.4.5"`);}
#'   \item{`ipv4_non_numeric_part`}{a part that is not a number
#'     (`"foo.09"`, `"1.09"`);}
#'   \item{`ipv4_out_of_range_part`}{a part too large for its place
#'     (`"256.1.1.1"`, `"0x100000000"`);}
#'   \item{`ipv6_unclosed`}{a `[` without its `]` at the end;}
#'   \item{`ipv6_invalid_compression`}{a single `:` at the start
#'     (`"[:1::]"`);}
#'   \item{`ipv6_too_many_pieces`}{more than eight groups;}
#'   \item{`ipv6_multiple_compression`}{`::` twice;}
#'   \item{`ipv6_invalid_code_point`}{a character that is not a hex digit,
#'     `:` or the `.` of an IPv4 tail, or a `:` where a group is due;}
#'   \item{`ipv6_too_few_pieces`}{fewer than eight groups without `::`;}
#'   \item{`ipv4_in_ipv6_too_many_pieces`}{an IPv4 tail after more than six
#'     groups;}
#'   \item{`ipv4_in_ipv6_invalid_code_point`}{a part of the IPv4 tail that is
#'     empty, has a leading zero or holds another character;}
#'   \item{`ipv4_in_ipv6_out_of_range_part`}{a part of the IPv4 tail over
#'     255;}
#'   \item{`ipv4_in_ipv6_too_few_parts`}{an IPv4 tail of fewer than four
#'     parts.}
#' }
#' The codes are stable: new ones may be added, none is renamed.
#'
#' @inheritSection validate_domain Codes beside those of host_check()
#' @inheritParams host_to_unicode
#' @return A data frame with one row per element of `hosts` and the columns
#'   \describe{
#'     \item{host}{the input, with its names;}
#'     \item{ascii}{the result of [host_normalize()], `NA` where rejected;}
#'     \item{unicode}{the result of [host_to_unicode()], `NA` where rejected;}
#'     \item{valid}{`TRUE` or `FALSE`;}
#'     \item{type}{`"domain"`, `"ipv4"` or `"ipv6"` for a valid host (an
#'       address only with `url_rules = TRUE`), `NA` where rejected;}
#'     \item{error_code}{the reason a host is rejected (see Details), `NA`
#'       where valid;}
#'     \item{error_label}{the 1-based index of the label where the host
#'       broke the rule, as an integer; `NA` where valid or where the reason
#'       concerns the whole host rather than one label (`name_too_long`).}
#'     \item{display}{the safe display form, what [host_to_unicode()] gives
#'       with `safe = TRUE`: labels that could mislead in their `xn--` form;
#'       `NA` where rejected;}
#'     \item{display_rule}{the rule that kept a label in its `xn--` form (for
#'       the first such label from the left), one of `identifier_status`,
#'       `restriction_level`, `mixed_numbers`, `nonspacing_marks`,
#'       `whole_script_confusable`, `mark_script`, `dot_above`,
#'       `country_letter`, `lookalike_punctuation`, `cjk_pattern`,
#'       `digit_lookalike` and `ascii_lookalike`, in the order they are
#'       checked (see "Safe display" in [host_to_unicode()]); `NA` where
#'       every label is shown or the host is rejected.}
#'   }
#'   A missing host gives a row of `NA`s, `valid` included: there is nothing
#'   to check. In every other row `valid` is `!is.na(ascii)`.
#' @export
#' @examples
#' host_check(c("Bücher.DE", "xn--bcher-kva.de", "a..b", "exa⒈mple.com",
#'              "̀a.example", "example.com。", "0x7f.1", "[::1]", "1.2.3.4.5", NA))
#'
#' # How often each rule is broken
#' hosts <- c("ok.example", "a..b", "x..y", "-a.example", "a_b.example")
#' table(host_check(hosts, check_hyphens = TRUE, use_std3_ascii_rules = TRUE)$error_code,
#'       useNA = "ifany")
#'
#' # How many hosts would be shown in xn-- form, and why
#' seen <- c("bücher.de", "xn--80ak6aa92e.com", "gооgle.com", "пример.рф", "example.com")
#' table(host_check(seen)$display_rule, useNA = "ifany")
host_check <- function(hosts,
                       unicode_version = normalization_unicode_version(),
                       check_hyphens = FALSE,
                       use_std3_ascii_rules = FALSE,
                       verify_dns_length = FALSE,
                       url_rules = TRUE,
                       level = c("moderate", "high")) {
  hosts <- as_utf8_text(hosts, "hosts")
  check_flag(url_rules, "url_rules")
  level <- check_display_level(level)
  res <- call_host_routine(function(...) host_check_cpp(..., url_rules, level), hosts,
                           unicode_version, check_hyphens, use_std3_ascii_rules,
                           verify_dns_length)
  new_data_frame(c(list(host = hosts), res))
}

# The argument checks the three host functions share, then their routine.
call_host_routine <- function(routine, hosts, unicode_version, check_hyphens,
                              use_std3_ascii_rules, verify_dns_length) {
  hosts <- as_utf8_text(hosts, "hosts")
  check_unicode_version(unicode_version, "unicode_version")
  check_flag(check_hyphens, "check_hyphens")
  check_flag(use_std3_ascii_rules, "use_std3_ascii_rules")
  check_flag(verify_dns_length, "verify_dns_length")
  routine(hosts, unicode_version, check_hyphens, use_std3_ascii_rules, verify_dns_length)
}
