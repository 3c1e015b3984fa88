#' Which hosts imitate which sites
#'
#' Finds, in a vector of hosts, those that pretend to be one of a list of
#' sites (a bank, its payment provider, a few hundred brands) and tells how:
#' by a character that looks the same (`раураl.com`), an accent
#' (`pàypal.com`), a typo (`paypall.com`), another suffix (`paypal.co`), the
#' site's name inside a host of someone else (`paypal.com.secure-check.net`)
#' or the site's name joined to a common word (`paypal-login.com`). The
#' targets are indexed once per call, so that each host costs a few lookups
#' whatever the number of targets.
#'
#' @section How hosts and targets are read:
#' Each host and each target is read as [registrable_domain()] reads it
#' (under the same `section`, `list`, `unicode_version` and flags; a host
#' under no rule of the list takes its last label as its suffix). A
#' target may be written in any form (`paypal.com`, `PayPal.COM`,
#' `bücher.de`, `xn--80ak6aa92e.com`) and may be a host of the site
#' (`www.paypal.com` stands for `paypal.com`). What is compared is a host's
#' registrable label `L` (the label left of its public suffix: `paypal` in
#' `www.paypal.co.uk`) and its suffix `S` (`co.uk`), with the target's
#' label and suffix.
#'
#' @section The kinds, in their order:
#' When a host imitates several targets, the first kind in this order wins,
#' then the first target given:
#' \describe{
#'   \item{`homograph`}{`L` is not the target's label but looks the same:
#'     their skeletons (as [host_skeleton()] computes them, compared without
#'     case, since the skeleton of `0` is `O`) are equal, under any suffix.
#'     `раураl.com` (Cyrillic `р`, `а`, `у`), `gօogle.com` (Armenian `օ`),
#'     `paypa1.com` and `g00gle.com` imitate `paypal.com` and `google.com`.}
#'   \item{`diacritic`}{`L` equals the target's label once both are folded:
#'     combining marks removed from their decomposed form, then from their
#'     skeletons (so that `ø` becomes `o`); Latin letters with a hook, a
#'     stroke, a bar, or small capitals, written as their plain letter
#'     (`ɗ`, `ʙ`, `ᴋ`; the names Unicode gives them say which); and the pairs
#'     of letters that read as one (`rn`, `cl`, `vv`) taken as that letter
#'     (`m`, `d`, `w`): `gøøgle.com`, `pàypal.com`, `ẉellsfargo.com`,
#'     `ƥayƥal.com`, `vvellsfargo.com` hardly differ from their targets.}
#'   \item{`typo`}{the target's label has at least five characters and `L`
#'     is one edit from it: a character left out (`paypa.com`), added
#'     (`paypall.com`, a doubled letter), replaced (`paypak.com`, a key next
#'     to it; `paypam.com`, one bit flipped) or two neighbours swapped
#'     (`pyapal.com`); a hyphen added or removed (`pay-pal.com`) is such an
#'     edit too. So is one edit between the folded labels (a lookalike
#'     letter and a typo at once: `pàypall.com`), and a dot added inside the
#'     label (`pay.pal.com`, whose registrable label is `pal`). `distance`
#'     is 1.}
#'   \item{`suffix`}{`L` is the target's label under another public suffix:
#'     `paypal.co`, `paypal.com.br` for `paypal.com`; unless the label is one
#'     of `words`, which many sites are named (`mail.com` is no imitation of
#'     `mail.ru`).}
#'   \item{`embedded`}{the target's whole name appears as labels of the
#'     host outside its registrable domain (`paypal.com.secure-check.net`),
#'     or its label does, if it has five characters or more
#'     (`paypal.secure-login.net`); or a label of the host holds the
#'     target's name with hyphens for dots, or with its dots left out, as
#'     whole parts between hyphens (`paypal-com.evil.example`,
#'     `www-paypal-com.example`, `paypalcom.net`).}
#'   \item{`combo`}{`L` is the target's label joined, before or after, to
#'     one of `words`, with a hyphen (`paypal-login.com`,
#'     `secure-paypal.net`, `ebay-login.com`) or, if the label has five
#'     characters or more, directly (`paypalsupport.com`). A target whose
#'     label is itself one of `words` (`mail.ru`) is found by no combo:
#'     `web-mail.com` is an ordinary name.}
#' }
#'
#' @section What never matches:
#' \itemize{
#'   \item a target's own site and its subdomains (`paypal.com`,
#'     `www.paypal.com`, `PAYPAL.COM.`), whichever other target they would
#'     imitate;
#'   \item a host without a registrable domain: `NA`, a host that
#'     [host_normalize()] rejects, an IP address, a host that is itself a
#'     public suffix (`co.uk`);
#'   \item a typo of a label shorter than five characters, that label
#'     alone in another host's subdomain, or joined directly to a word:
#'     `ebey.com`, `ebay.example.org` and `myebay.com` are not taken for
#'     `ebay.com`, as too many real sites hold so short a name.
#' }
#'
#' @inheritParams registrable_domain
#' @param hosts A character vector of hosts, in any form [host_normalize()]
#'   takes.
#' @param targets A character vector of the sites to protect, in any form
#'   (see "How hosts and targets are read"). Each must have a registrable
#'   domain: an `NA`, a rejected host, an IP address or a public suffix is an
#'   error that names it. List every site of a brand (`amazon.com`,
#'   `amazon.de`, `amazon.co.jp`): its own sites under other suffixes are
#'   otherwise reported as `"suffix"` imitations of the one given.
#' @param kinds The kinds to look for, any of `"homograph"`, `"diacritic"`,
#'   `"typo"`, `"suffix"`, `"embedded"` and `"combo"` (all by default); a
#'   host that matches only kinds left out has no target.
#' @param words The common words of `"combo"`: lower-case ASCII letters,
#'   digits and hyphens. `lookalike_words()` (the default) gives the
#'   built-in list; pass your own to replace it, or `character(0)` for none.
#' @return A data frame with one row per element of `hosts` and the columns
#'   \describe{
#'     \item{host}{the host as given, with the names of `hosts`;}
#'     \item{target}{the target it imitates, as given in `targets`, `NA`
#'       when none;}
#'     \item{kind}{how: one of the kinds above, `NA` when none;}
#'     \item{distance}{an integer: the edit distance of a `"typo"` (1), `NA`
#'       for the other kinds.}
#'   }
#' @seealso [host_skeleton()] for the skeletons alone, [registrable_domain()]
#'   for the sites, and the vignette's section on lookalikes.
#' @export
#' @examples
#' brands <- c("paypal.com", "google.com", "wellsfargo.com")
#' seen <- c("раураl.com", "gօogle.com", "pàypal.com", "ẉellsfargo.com", "paypall.com",
#'           "pyapal.com", "paypal.co", "paypal.com.secure-check.net",
#'           "paypal-com.evil.example", "paypal-login.com", "www.paypal.com",
#'           "example.org", NA)
#' host_lookalike(seen, brands)
#'
#' # Only some kinds, and words of your own
#' host_lookalike(seen, brands, kinds = c("typo", "suffix"))
#' host_lookalike(c("paypal-kundenservice.de", "paypal-login.com"), brands,
#'                words = c(lookalike_words(), "kundenservice"))
host_lookalike <- function(hosts,
                           targets,
                           kinds = c("homograph", "diacritic", "typo", "suffix", "embedded",
                                     "combo"),
                           words = lookalike_words(),
                           section = c("all", "icann", "private"),
                           list = NULL,
                           unicode_version = normalization_unicode_version(),
                           check_hyphens = FALSE,
                           use_std3_ascii_rules = FALSE,
                           verify_dns_length = FALSE,
                           url_rules = TRUE) {
  hosts <- as_utf8_text(hosts, "hosts")
  targets <- as_utf8_text(targets, "targets")
  if (anyNA(targets)) {
    stop(sprintf("`targets` must not hold NA (element %d is).", which(is.na(targets))[[1L]]),
         call. = FALSE)
  }
  kind_bits <- check_lookalike_kinds(kinds)
  words <- check_lookalike_words(words)
  section <- check_choice(section, c("all", "icann", "private"), "section")
  check_suffix_list(list)
  check_unicode_version(unicode_version, "unicode_version")
  check_flag(check_hyphens, "check_hyphens")
  check_flag(use_std3_ascii_rules, "use_std3_ascii_rules")
  check_flag(verify_dns_length, "verify_dns_length")
  check_flag(url_rules, "url_rules")
  found <- host_lookalike_cpp(hosts, targets, words, kind_bits, list, section, unicode_version,
                              check_hyphens, use_std3_ascii_rules, verify_dns_length, url_rules)
  if (!is.null(found$rejected)) {
    rejected <- found$rejected
    quoted <- vapply(targets[rejected[seq_len(min(3L, length(rejected)))]], element_excerpt, "")
    stop(sprintf("`targets` must be sites with a registrable domain; %s %s not%s.",
                 paste(quoted, collapse = ", "), if (length(rejected) == 1L) "is" else "are",
                 if (length(rejected) > 3L) sprintf(" (and %d more)", length(rejected) - 3L)
                 else ""),
         call. = FALSE)
  }
  new_data_frame(list(host = hosts, target = unname(targets)[found$target],
                      kind = found$kind, distance = found$distance))
}

#' @rdname host_lookalike
#' @export
lookalike_words <- function() {
  c("login", "secure", "account", "support", "verify", "update", "billing", "signin", "service",
    "help", "online", "web", "app", "pay", "auth", "my", "mail", "portal", "official", "bank",
    "wallet", "id", "home", "team", "info", "center", "alert", "confirm", "customer", "www")
}

lookalike_kinds <- c("homograph", "diacritic", "typo", "suffix", "embedded", "combo")

# The kinds as the routine takes them: a bit per kind, in their order.
check_lookalike_kinds <- function(kinds) {
  if (is.character(kinds) && length(kinds) == 0L) return(0L)
  if (!is.character(kinds) || anyNA(kinds) || !all(kinds %in% lookalike_kinds)) {
    quoted <- paste0("\"", lookalike_kinds, "\"", collapse = ", ")
    stop(sprintf("`kinds` must hold some of %s, not %s.", quoted, describe_value(kinds)),
         call. = FALSE)
  }
  as.integer(sum(2L^(match(unique(kinds), lookalike_kinds) - 1L)))
}

check_lookalike_words <- function(words) {
  if (is.character(words) && length(words) == 0L) return(words)
  if (!is.character(words) || anyNA(words) || !all(grepl("^[a-z0-9-]+$", words))) {
    stop(sprintf("`words` must be lower-case ASCII words (letters, digits, hyphens), not %s.",
                 describe_value(words)), call. = FALSE)
  }
  unname(words)
}
