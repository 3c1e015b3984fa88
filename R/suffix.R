#' Public suffixes and registrable domains (sites)
#'
#' `registrable_domain()` gives the site of each host: the part under which
#' one owner registered it, so that `www.bbc.co.uk`, `news.bbc.co.uk` and
#' `bbc.co.uk` all give `bbc.co.uk`, while `alice.github.io` and
#' `bob.github.io` are two sites. `public_suffix()` gives the part under
#' which anyone may register a name (`co.uk`, `github.io`, `com`). Both come
#' from the Public Suffix List; [host_parts()] gives all the parts at once.
#'
#' @section The list's algorithm:
#' Each host is first processed as [host_normalize()] processes it, under
#' the same `unicode_version` and flags, so that every form of one host
#' (`WWW.BBC.CO.UK`, `食狮.公司.cn`, `xn--85x722f.xn--55qx5d.cn`,
#' `食狮.ＣＯＭ.cn`) finds the same rules. Its ASCII form is then matched
#' against the list's rules, label by label from the right:
#' \itemize{
#'   \item a rule such as `co.uk` matches a host whose last labels are
#'     `co.uk`; a wildcard rule such as `*.kobe.jp` matches a host with any
#'     one label before `kobe.jp`; an exception rule such as `!city.kobe.jp`
#'     matches `city.kobe.jp` and the hosts under it;
#'   \item of the matching rules an exception prevails, and otherwise the
#'     rule with the most labels; the public suffix is the labels the rule
#'     matched, and for an exception the rule without its first label: the
#'     suffix of `www.city.kobe.jp` is `kobe.jp`, its site `city.kobe.jp`,
#'     while the suffix of `www.example.kobe.jp` is `example.kobe.jp`;
#'   \item a host that matches no rule takes the implicit rule `*`: its last
#'     label is its public suffix (`example.invalid-tld` gives `invalid-tld`
#'     and the site `example.invalid-tld`). With `unknown = "na"` such a host
#'     gives `NA` for both instead;
#'   \item the registrable domain is the public suffix and the label before
#'     it. A host that is itself a public suffix (`co.uk`, `github.io`,
#'     `example.kobe.jp`) has no registrable domain (`NA`); its public suffix
#'     is the whole host.
#' }
#' Rules written in Unicode (`公司.cn`) and in `xn--` form match alike, as
#' the list is held in the ASCII form.
#'
#' @section Sections:
#' The list has two sections. Its ICANN section holds the suffixes of the
#' top-level domains' registries (`com`, `co.uk`, `kobe.jp`); its private
#' section holds suffixes that companies run for their customers
#' (`github.io`, `blogspot.com`, `netlify.app`), many of them under an
#' ICANN suffix. `section` chooses which rules are eligible before the
#' prevailing rule is chosen: with `"all"` (the default, what browsers use
#' for cookies) `alice.github.io` has the suffix `github.io` and the site
#' `alice.github.io`; with `"icann"` private rules are not seen, so its
#' suffix is `io` and its site `github.io`, the company's; with
#' `"private"` only private rules are seen, and `www.bbc.co.uk` (under no
#' private rule) takes the implicit rule: suffix `uk`.
#'
#' @section Hosts without a site:
#' \itemize{
#'   \item A host that [host_normalize()] rejects gives `NA`: [host_check()]
#'     tells why.
#'   \item An IP address (`"192.168.0.1"`, `"0x7f.1"`, `"[::1]"`: what
#'     [host_check()] calls `"ipv4"` or `"ipv6"`) has no public suffix: `NA`
#'     for both.
#'   \item A host with an empty label (`".com"`, `".example.com"`,
#'     `"a..b.com"`), which the URL rules accept, gives `NA` for both: the
#'     list's own tests want no site for it.
#' }
#'
#' @section Trailing dots:
#' A host written with a trailing dot (the DNS root: `"www.bbc.co.uk."`)
#' finds the same rules as without, and both results keep the dot:
#' `"co.uk."` and `"bbc.co.uk."`. Hosts written with and without it are
#' different strings, as they are to [host_normalize()]; remove the dot
#' first (`sub("\\.$", "", hosts)`) to count them together.
#'
#' @section Forms:
#' Results are in the ASCII form by default, as [host_normalize()] writes
#' hosts, so that `table(registrable_domain(hosts))` counts one site once
#' whatever form its hosts were written in. `form = "unicode"` gives the
#' readable form, as [host_to_unicode()] writes hosts: `"食狮.公司.cn"` for
#' `"www.xn--85x722f.xn--55qx5d.cn"`.
#'
#' @section The list in use:
#' The package builds in the Public Suffix List of the commit and date that
#' [suffix_list_info()] gives. The list changes every week; to use a newer
#' one without a new package, download `public_suffix_list.dat` from
#' <https://publicsuffix.org/list/>, read it with [suffix_list()] and pass
#' it as `list`:
#' \preformatted{newer <- suffix_list("public_suffix_list.dat")
#' registrable_domain(hosts, list = newer)}
#'
#' @section Against other implementations:
#' Results follow the list's algorithm and its own test cases exactly.
#' libpsl, on the same list, differs in one case: it takes the name under a
#' wildcard rule (`kobe.jp` of `*.kobe.jp`, `sch.uk` of `*.sch.uk`, `ck` of
#' `*.ck`) for a public suffix even where no rule lists that name. By the
#' list's algorithm a wildcard matches only names with one label more, so
#' such a name falls to a shorter rule or to the implicit one: `kobe.jp`
#' and `sch.uk` are sites under `jp` and `uk` (their own registrable
#' domains, where libpsl gives none), and `ck` is a suffix by the implicit
#' rule only (`NA` with `unknown = "na"`, and no rule or section in
#' [host_parts()]).
#'
#' Other R tools differ on more hosts: some give `NA` for every host with a
#' trailing dot, some give the Unicode form for a host written in `xn--`
#' form, some match the host as written (so that `WWW.BBC.CO.UK` or a host
#' in `xn--` form misses its Unicode rule), and a tool with a list bundled
#' years ago misses newer suffixes (`netlify.app` is a suffix today, so
#' `site.netlify.app` is its own site).
#'
#' @inheritParams host_normalize
#' @param check_hyphens,use_std3_ascii_rules,verify_dns_length,url_rules
#'   `TRUE` or `FALSE`: the flags of [host_normalize()], which processes
#'   each host first (see its help); `url_rules = TRUE`, the default, reads
#'   hosts as browsers read a URL's host and tells IP addresses from names.
#' @param section Which rules of the list may prevail: `"all"` (the
#'   default), `"icann"` or `"private"`; see "Sections".
#' @param unknown What a host under no rule gives: `"implicit"` (the
#'   default) takes its last label as its public suffix, as browsers do;
#'   `"na"` gives `NA`.
#' @param form `"ascii"` (the default) for results in the form
#'   [host_normalize()] gives, `"unicode"` for the form [host_to_unicode()]
#'   gives.
#' @param list `NULL` (the default) for the list built into the package, or
#'   a list read by [suffix_list()].
#' @return A character vector of the same length as `hosts`, with its names,
#'   marked as UTF-8 where it holds non-ASCII text: the public suffix or the
#'   registrable domain of each host, or `NA` where `hosts` is `NA`, the host
#'   is rejected or has none (see "Hosts without a site").
#' @seealso [host_parts()] for all the parts at once, [url_host()] to take
#'   the hosts out of URLs.
#' @export
#' @examples
#' hosts <- c("www.bbc.co.uk", "news.bbc.co.uk", "WWW.BBC.CO.UK.", "alice.github.io",
#'            "bob.github.io", "www.city.kobe.jp", "食狮.公司.cn", "xn--85x722f.xn--55qx5d.cn",
#'            "co.uk", "192.168.0.1", NA)
#' registrable_domain(hosts)
#' public_suffix(hosts)
#'
#' # Private suffixes left out, and the readable form
#' registrable_domain(hosts, section = "icann")
#' registrable_domain(hosts, form = "unicode")
#'
#' # Sites in a log, whatever the form their hosts were written in
#' urls <- c("https://www.bbc.co.uk/news", "http://BBC.CO.UK/sport", "https://alice.github.io/",
#'           "https://bob.github.io/blog", "https://www.食狮.公司.cn/",
#'           "http://xn--85x722f.xn--55qx5d.cn/menu")
#' table(registrable_domain(url_host(urls)))
registrable_domain <- function(hosts,
                               section = c("all", "icann", "private"),
                               unknown = c("implicit", "na"),
                               form = c("ascii", "unicode"),
                               list = NULL,
                               unicode_version = normalization_unicode_version(),
                               check_hyphens = FALSE,
                               use_std3_ascii_rules = FALSE,
                               verify_dns_length = FALSE,
                               url_rules = TRUE) {
  site_part <- function(hosts, list, ...) host_site_part_cpp(hosts, list, TRUE, ...)
  call_site_routine(site_part, hosts, section, unknown, form, list, unicode_version,
                    check_hyphens, use_std3_ascii_rules, verify_dns_length, url_rules)
}

#' @rdname registrable_domain
#' @export
public_suffix <- function(hosts,
                          section = c("all", "icann", "private"),
                          unknown = c("implicit", "na"),
                          form = c("ascii", "unicode"),
                          list = NULL,
                          unicode_version = normalization_unicode_version(),
                          check_hyphens = FALSE,
                          use_std3_ascii_rules = FALSE,
                          verify_dns_length = FALSE,
                          url_rules = TRUE) {
  site_part <- function(hosts, list, ...) host_site_part_cpp(hosts, list, FALSE, ...)
  call_site_routine(site_part, hosts, section, unknown, form, list, unicode_version,
                    check_hyphens, use_std3_ascii_rules, verify_dns_length, url_rules)
}

#' The parts of host names: subdomain, registrable label, suffix and site
#'
#' Splits each host as [registrable_domain()] reads it: the part below its
#' site, its registrable label, its public suffix, the site, and the rule of
#' the Public Suffix List that decided, with its section. The arguments are
#' those of [registrable_domain()], which explains the rules, sections and
#' hosts without a site.
#'
#' @inheritParams registrable_domain
#' @param form The form of the text columns: `"ascii"` (the default) as
#'   [host_normalize()] writes hosts, `"unicode"` as [host_to_unicode()]
#'   writes them.
#' @return A data frame with one row per element of `hosts` and the
#'   character columns
#'   \describe{
#'     \item{host}{the host, processed as [host_normalize()] (or
#'       [host_to_unicode()]) does, `NA` where it is rejected, with the
#'       names of `hosts`;}
#'     \item{subdomain}{the labels before the site (`"www"` for
#'       `www.bbc.co.uk`), `""` when the host is its own site;}
#'     \item{domain}{the registrable label, the one before the suffix
#'       (`"bbc"`);}
#'     \item{suffix}{the public suffix (`"co.uk"`), as [public_suffix()]
#'       gives it;}
#'     \item{site}{the registrable domain (`"bbc.co.uk"`), as
#'       [registrable_domain()] gives it;}
#'     \item{section}{`"icann"` or `"private"`: the section of the prevailing
#'       rule, `NA` for the implicit rule;}
#'     \item{rule}{the prevailing rule as written in the list (`"co.uk"`,
#'       `"*.kobe.jp"`, `"!city.kobe.jp"`, `"公司.cn"`), `NA` for the
#'       implicit rule.}
#'   }
#'   `suffix` and `site` keep a trailing dot; `subdomain` and `domain` have
#'   none. A host that is its own public suffix has `NA` subdomain, domain
#'   and site; an IP address, a host with an empty label and, with
#'   `unknown = "na"`, a host under no rule have `host` alone. A missing or
#'   rejected host gives a row of `NA`s.
#' @export
#' @examples
#' host_parts(c("www.bbc.co.uk", "alice.github.io", "www.city.kobe.jp", "a.b.example.kobe.jp",
#'              "www.食狮.公司.cn", "example.invalid-tld", "co.uk", "[::1]", NA))
#'
#' host_parts(c("www.食狮.公司.cn", "alice.github.io"), form = "unicode", section = "icann")
host_parts <- function(hosts,
                       section = c("all", "icann", "private"),
                       unknown = c("implicit", "na"),
                       form = c("ascii", "unicode"),
                       list = NULL,
                       unicode_version = normalization_unicode_version(),
                       check_hyphens = FALSE,
                       use_std3_ascii_rules = FALSE,
                       verify_dns_length = FALSE,
                       url_rules = TRUE) {
  columns <- call_site_routine(host_parts_cpp, hosts, section, unknown, form, list,
                               unicode_version, check_hyphens, use_std3_ascii_rules,
                               verify_dns_length, url_rules)
  columns$host <- keep_names(columns$host, hosts)
  new_data_frame(columns)
}

# The argument checks the site functions share, then their routine, called
# with the hosts as character, the list, the choices (the form as a flag),
# the version and the flags.
call_site_routine <- function(routine, hosts, section, unknown, form, list, unicode_version,
                              check_hyphens, use_std3_ascii_rules, verify_dns_length,
                              url_rules) {
  hosts <- as_utf8_text(hosts, "hosts")
  section <- check_choice(section, c("all", "icann", "private"), "section")
  unknown <- check_choice(unknown, c("implicit", "na"), "unknown")
  form <- check_choice(form, c("ascii", "unicode"), "form")
  check_suffix_list(list)
  check_unicode_version(unicode_version, "unicode_version")
  check_flag(check_hyphens, "check_hyphens")
  check_flag(use_std3_ascii_rules, "use_std3_ascii_rules")
  check_flag(verify_dns_length, "verify_dns_length")
  check_flag(url_rules, "url_rules")
  routine(hosts, list, section, unknown, form == "unicode", unicode_version, check_hyphens,
          use_std3_ascii_rules, verify_dns_length, url_rules)
}

check_suffix_list <- function(list) {
  if (!is.null(list) && !inherits(list, "ravelin_suffix_list")) {
    stop(sprintf("`list` must be NULL or a list read by suffix_list(), not %s.",
                 describe_value(list)), call. = FALSE)
  }
  list
}

#' Read a Public Suffix List file
#'
#' Reads a list in the format the Public Suffix List publishes
#' (`public_suffix_list.dat`), for [registrable_domain()], [public_suffix()]
#' and [host_parts()] to use through their `list` argument in place of the
#' list built into the package: a newer list, or one of your own.
#'
#' The file is UTF-8 text with one rule per line (a byte order mark and
#' CR LF line ends are fine). Spaces and tabs around a line are ignored;
#' blank lines and lines starting with `//` are comments. The rules between
#' the lines `// ===BEGIN ICANN DOMAINS===` and `// ===END ICANN DOMAINS===`
#' form the ICANN section, those between `// ===BEGIN PRIVATE DOMAINS===` and
#' `// ===END PRIVATE DOMAINS===` the private section. A rule is a name
#' (`co.uk`, `公司.cn`, `xn--55qx5d.cn`), a wildcard (`*.kobe.jp`) or an
#' exception (`!city.kobe.jp`); names are processed as [host_normalize()]
#' processes hosts (without the URL rules), so a rule in Unicode and one in
#' `xn--` form are the same rule.
#'
#' A file is malformed, and refused whole, when a line holds a rule outside
#' both sections, a section marker out of turn (or a section is never
#' ended: its first line is named), a rule with a space, a tab or another
#' control character (a comment after a rule on its line included), a `*`
#' other than as the whole first label of a wildcard, an exception with a
#' wildcard or of a single label, or a name that host normalisation rejects
#' or that has an empty label (`a..jp`, `.jp`). A file with no rule at all
#' is refused too. The error has the class `ravelin_suffix_list_error`, a
#' message that names the file and the line, and the fields `path`, `line`
#' (the 1-based line number, `NA` when no line is at fault) and `reason`,
#' for [tryCatch()].
#'
#' The list lives in memory for the session: a list saved with the
#' workspace must be read again in a new session.
#'
#' @param path The path of the list file.
#' @return An object of class `ravelin_suffix_list`, which prints its source
#'   and rule counts; [suffix_list_info()] gives them as a data frame.
#' @export
#' @examples
#' path <- tempfile(fileext = ".dat")
#' writeLines(c("// ===BEGIN ICANN DOMAINS===", "uk", "co.uk", "*.kobe.jp", "!city.kobe.jp",
#'              "// ===END ICANN DOMAINS===", "// ===BEGIN PRIVATE DOMAINS===",
#'              "github.io", "// ===END PRIVATE DOMAINS==="), path)
#' mine <- suffix_list(path)
#' mine
#' registrable_domain(c("www.bbc.co.uk", "alice.github.io", "www.city.kobe.jp", "example.com"),
#'                    list = mine)
#'
#' # A malformed line
#' writeLines(c("// ===BEGIN ICANN DOMAINS===", "uk", "*.*.uk", "// ===END ICANN DOMAINS==="),
#'            path)
#' try(suffix_list(path))
suffix_list <- function(path) {
  check_string(path, "path")
  if (!file.exists(path)) {
    stop(sprintf("`path` must be a list file; \"%s\" does not exist.", path), call. = FALSE)
  }
  if (dir.exists(path)) {
    stop(sprintf("`path` must be a list file; \"%s\" is a folder.", path), call. = FALSE)
  }
  size <- file.size(path)
  text <- readBin(path, "raw", n = size)
  parsed <- suffix_list_parse_cpp(text, enc2utf8(path))
  if (is.null(parsed$list)) {
    # Line 0 is the whole text (it holds no rule).
    line <- if (parsed$line == 0) NA_integer_ else parsed$line
    if (!is.na(line) && line <= .Machine$integer.max) line <- as.integer(line)
    where <- if (is.na(line)) "" else sprintf("line %s: ", format(line, scientific = FALSE))
    stop(structure(
      class = c("ravelin_suffix_list_error", "ravelin_error", "error", "condition"),
      list(message = sprintf("Cannot read the suffix list \"%s\": %s%s.", path, where,
                             parsed$message),
           call = sys.call(), path = path, line = line, reason = parsed$message)
    ))
  }
  list <- parsed$list
  class(list) <- "ravelin_suffix_list"
  list
}

#' @export
print.ravelin_suffix_list <- function(x, ...) {
  info <- suffix_list_info(x)
  cat("<ravelin_suffix_list> ", info$source[[1L]], "\n", sep = "")
  for (i in seq_len(nrow(info))) {
    cat(sprintf("  %-8s %6d rules: %d names, %d wildcards, %d exceptions\n", info$section[[i]],
                info$rules[[i]], info$names[[i]], info$wildcards[[i]], info$exceptions[[i]]))
  }
  invisible(x)
}

#' Which Public Suffix List is in use
#'
#' Tells where a suffix list came from and how many rules of each kind each
#' of its sections holds: the list built into the package (its commit in the
#' Public Suffix List's repository and the date of that commit), or a list
#' read by [suffix_list()] (its file).
#'
#' @param list `NULL` (the default) for the list built into the package, or
#'   a list read by [suffix_list()].
#' @return A data frame with one row per section, `"icann"` then
#'   `"private"`, and the columns
#'   \describe{
#'     \item{source}{`"built-in"`, or the path the list was read from;}
#'     \item{commit, date}{the built-in list's commit and its date
#'       (`"YYYY-MM-DD"`), `NA` for a list read from a file;}
#'     \item{section}{`"icann"` or `"private"`;}
#'     \item{rules}{the section's rules, the sum of the next three columns;}
#'     \item{names, wildcards, exceptions}{its rules of each kind: names
#'       (`co.uk`), wildcards (`*.kobe.jp`) and exceptions (`!city.kobe.jp`).}
#'   }
#' @export
#' @examples
#' suffix_list_info()
#'
#' # The counts of the rules that the built-in list holds
#' sum(suffix_list_info()$rules)
suffix_list_info <- function(list = NULL) {
  check_suffix_list(list)
  info <- suffix_list_info_cpp(list)
  counts <- info$counts
  blank_to_na <- function(x) if (nzchar(x)) x else NA_character_
  data.frame(
    source = info$source,
    commit = blank_to_na(info$commit),
    date = blank_to_na(info$date),
    section = c("icann", "private"),
    rules = as.integer(rowSums(counts)),
    names = counts[, 1L],
    wildcards = counts[, 2L],
    exceptions = counts[, 3L],
    stringsAsFactors = FALSE
  )
}
