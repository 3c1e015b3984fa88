#' The host of each URL, as written
#'
#' Takes the host out of each URL: the text between the scheme's `//` and
#' the port, path, query or fragment, with any user name and password left
#' out. The host comes back as it is written in the URL, neither lowered nor
#' mapped nor checked: pass it to [host_normalize()] to compare hosts, or to
#' [host_check()] to see why one is rejected.
#'
#' URLs are read by the authority syntax of RFC 3986, with the tolerance
#' browsers have for what people paste:
#' \itemize{
#'   \item Spaces and control characters (bytes 0 to 32) around the URL are
#'     ignored, and so is a byte-order mark (U+FEFF) before it, which
#'     [readLines()] leaves on the first line of a UTF-8 file. Tabs and
#'     newlines inside the URL are not removed: a host holding one keeps it.
#'   \item The scheme is optional: `"example.com:8080/path"`,
#'     `"example.com/path"` and `"//cdn.example/lib.js"` give the host. A
#'     leading `name:digits` is a host and a port when the digits make a
#'     port and the end, `/`, `\`, `?` or `#` follows them; so
#'     `"tel:5551234"` has no host, while `"localhost:8080"` does. The port
#'     may be empty, as after a scheme, when the name holds a dot:
#'     `"blog.sn:/x"` gives `"blog.sn"`, as `"http://blog.sn:/x"` does, while
#'     `"sc:/x"`, `"javascript:"` and `"mailto:"` are schemes without a host,
#'     as browsers read them (and so is `"localhost:/x"`, unlike
#'     `"localhost:80/x"`).
#'   \item A scheme is never taken for a host: other text before a scheme
#'     gives `NA` (`"Visit https://x.com"`, `"<https://x.com>"`,
#'     `"\"http://x.com\""`), so a URL must be cut out of the text around it
#'     first.
#'   \item The scheme is matched in any case. After `http`, `https`, `ws`,
#'     `wss`, `ftp` and `file`, a `\` counts as `/`, and after all of them
#'     but `file` the slashes may be missing or too many, as browsers read
#'     them: `"http:example.com"`, `"http:/example.com"` and
#'     `"http:\\\\example.com"` all give `"example.com"`.
#'   \item After any other scheme, only `//` brings a host
#'     (`"ssh://git@github.com:22/x"` gives `"github.com"`), and a URL
#'     without one has no host: `"mailto:x@example.com"`, `"urn:isbn:1"`,
#'     `"data:text/plain,a"` give `NA`.
#'   \item Everything up to the last `@` before the path is the user name and
#'     password, and is dropped. A port is dropped; it must be digits worth
#'     at most 65535 (or nothing), or the URL has no host, as browsers
#'     reject it: `"http://example.com:abc/"` gives `NA`, and so does
#'     `"2001:db8::1"`, an IPv6 address without its brackets.
#'   \item An IPv6 literal keeps its brackets: `"http://[::1]:8080/"` gives
#'     `"[::1]"`.
#'   \item `file` URLs have no user name or port: the host is the text
#'     between `//` and the path, taken whole. An empty one
#'     (`"file:///etc/hosts"`) or a drive letter (`"file://C:/x"`) gives
#'     `NA`; `"file://localhost/x"` gives `"localhost"`.
#'   \item An empty host gives `NA` (`"http://"`, `"https://user@/"`), and so
#'     does a host that is not valid UTF-8.
#' }
#'
#' Percent escapes, letter case and non-ASCII text are kept as written:
#' `"https://Bücher.DE/"` gives `"Bücher.DE"`, `"http://ex%41mple.com/"`
#' gives `"ex%41mple.com"`. Whatever else the URL holds does not matter, so
#' a URL that browsers reject may still give a host, which [host_check()]
#' then judges.
#'
#' @param urls A character vector of URLs, or of hosts with or without a
#'   port and path. Factors are converted to character, and a matrix or
#'   array is read as the vector of its elements; strings in any declared
#'   encoding are translated to UTF-8.
#' @return A character vector of the same length as `urls`, with its names,
#'   marked as UTF-8 where it holds non-ASCII text: the host of each URL, or
#'   `NA` where `urls` is `NA` or the URL has no host.
#' @seealso [host_normalize()] to bring the hosts to one comparable form.
#' @md
#' @export
#' @examples
#' urls <- c("https://www.Bücher.de/angebote?id=1",
#'           "http://user:pw@xn--bcher-kva.de:8080/",
#'           "WWW.BÜCHER.DE/impressum",
#'           "https://[::1]:8080/status",
#'           "mailto:info@example.com",
#'           NA)
#' url_host(urls)
#'
#' # Comparable hosts: equal hosts become equal strings
#' host_normalize(url_host(urls))
#'
#' # Backslashes after a special scheme end the host, as in browsers
#' url_host(c("http://evil.example\\@good.example/", "ftp:\\\\files.example\\pub"))
#'
#' # A byte-order mark before a URL goes; text before a scheme gives NA
#' url_host(c("\ufeffhttps://www.example.com/", "blog.sn:/x", "Visit https://x.com"))
url_host <- function(urls) {
  urls <- as_utf8_text(urls, "urls")
  url_host_cpp(urls)
}
