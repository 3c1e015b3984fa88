#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/url_host.hpp"

using namespace ravelin;

namespace {

const std::string none = "<none>";

std::string host_of(std::string_view url) {
  const auto host = url_host(url);
  return host ? std::string(*host) : none;
}

struct Case {
  std::string_view url;
  std::string expected;
};

void expect_cases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(host_of(c->url), c->expected) << "url: \"" << c->url << "\"";
  }
}

}  // namespace

TEST(UrlHost, Authority) {
  const Case cases[] = {
      {"https://www.example.com/path?q=1#top", "www.example.com"},
      {"https://Bücher.DE/angebote", "Bücher.DE"},
      {"http://user:pw@host.example/", "host.example"},
      {"http://a@b@host.example/", "host.example"},
      {"http://us:er@[::1]:8080/x", "[::1]"},
      {"https://[2001:db8::1]/", "[2001:db8::1]"},
      {"https://[::1]", "[::1]"},
      {"http://[::1", "[::1"},
      {"http://127.0.0.1:8080/", "127.0.0.1"},
      {"http://example.com:/", "example.com"},
      {"http://example.com:000443/", "example.com"},
      {"http://example.com:65535", "example.com"},
      {"http://example.com:abc/", none},
      {"http://example.com:65536/", none},
      {"http://example.com:80:80/", none},
      {"http://[::1]x:80/", "[::1]x"},
      {"http://example.com?q=@evil.example", "example.com"},
      {"http://example.com#@evil.example", "example.com"},
      {"http://ex%41mple.com/", "ex%41mple.com"},
      {"http://a b.example/", "a b.example"},
      {"http://", none},
      {"http://user@:80/", none},
      {"http://:80", none},
      {"http://?q", none},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

TEST(UrlHost, Schemes) {
  const Case cases[] = {
      // Special schemes, matched in any case, with any run of slashes.
      {"HTTPS://example.com/", "example.com"},
      {"Ws://example.com/", "example.com"},
      {"wss://example.com:443", "example.com"},
      {"ftp://anonymous@ftp.example/pub", "ftp.example"},
      {"http:example.com/x", "example.com"},
      {"http:/example.com", "example.com"},
      {"http:///example.com", "example.com"},
      {"http:\\\\example.com\\path", "example.com"},
      {"http://evil.example\\@good.example/", "evil.example"},
      // Other schemes: an authority only after "//", ended by '/', '?', '#'.
      {"ssh://git@github.com:22/owner/repo", "github.com"},
      {"postgres://u:p@db.internal:5432/app", "db.internal"},
      {"git+ssh://host.example/x", "host.example"},
      {"foo://evil.example\\@good.example/", "good.example"},
      {"mailto:x@y.example", none},
      {"urn:isbn:0451450523", none},
      {"javascript:alert(1)", none},
      {"data:text/plain,a@b", none},
      {"about:blank", none},
      {"foo:/path", none},
      {"foo:", none},
      {"sc:?x", none},
      {"javascript:", none},
      {"mailto:", none},
      {"urn:", none},
      {"foo:///path", none},
      // A name with a dot before "//" is a scheme like any other.
      {"x.example://y.example/", "y.example"},
      {"blog.sn:///x", none},
      {"C:\\Users\\me", none},
      // file: the whole authority, empty and drive letters are none.
      {"file://server/share/x", "server"},
      {"FILE:\\\\server\\share", "server"},
      {"file://localhost/etc/hosts", "localhost"},
      {"file:///etc/hosts", none},
      {"file://C:/Windows", none},
      {"file://c|/Windows", none},
      {"file:/etc/hosts", none},
      {"file:etc", none},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

TEST(UrlHost, WithoutScheme) {
  const Case cases[] = {
      {"example.com", "example.com"},
      {"example.com:8080/path", "example.com"},
      {"localhost:8080", "localhost"},
      {"example.com:65535?q", "example.com"},
      {"example.com:0#x", "example.com"},
      {"example.com/path", "example.com"},
      {"example.com\\path", "example.com"},
      {"user@example.com", "example.com"},
      {"bücher.de:8080/x", "bücher.de"},
      {"[::1]:8080/x", "[::1]"},
      {"127.0.0.1:80", "127.0.0.1"},
      {"2001:db8::1", none},
      {"//2001:db8::1/", none},
      {"[2001:db8::1]", "[2001:db8::1]"},
      {"//cdn.example/lib.js", "cdn.example"},
      {"\\\\server\\share", "server"},
      {"///x.example/", "x.example"},
      // Digits that make no port: a scheme without an authority.
      {"tel:5551234", none},
      {"example.com:65536", none},
      {"example.com:123456", none},
      {"example.com:80x", none},
      // An empty port: a host when the name has a dot, as after a scheme.
      {"blog.sn:/x", "blog.sn"},
      {"example.com:", "example.com"},
      {"example.com:?q", "example.com"},
      {"example.com:#top", "example.com"},
      {"Example.COM:\\path", "Example.COM"},
      {"127.0.0.1:/", "127.0.0.1"},
      {"[::1]:/x", "[::1]"},
      {"user@example.com:/x", "example.com"},
      {"localhost:/x", none},
      {"blog.sn:x", none},
      {"blog.sn:\\\\x", none},
      {"blog.sn:/\\x", none},
      {"user:pw@example.com", none},
      {"/path/only", none},
      {"?q=1", none},
      {"#top", none},
      {"", none},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// Text before a scheme is none, never the scheme read as a host with an
// empty port.
TEST(UrlHost, TextBeforeScheme) {
  const Case cases[] = {
      {"Visit https://x.com", none},
      {"<https://x.com>", none},
      {"\"http://x.com\"", none},
      {"'http://x.com/'", none},
      {"(https://x.com)", none},
      {"[https://x.com]", none},
      {"1http://x.com", none},
      {"see:https://x.com", none},
      {"Visit https:\\\\x.com", none},
      {"Visit https:/\\x.com", none},
      {"a\xef\xbb\xbfhttps://x.com", none},
      {"\xc2\xa0https://x.com", none},
      // After a scheme or "//" the same shape is a host with an empty port,
      // as browsers read it.
      {"http://x.com://y", "x.com"},
      {"//x.com://y", "x.com"},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

TEST(UrlHost, SurroundingSpaceAndControls) {
  const Case cases[] = {
      {"  https://example.com/  ", "example.com"},
      {"\t\r\n example.com \n", "example.com"},
      {"\x01\x1f" "example.com\x7f", "example.com\x7f"},
      {" \t ", none},
      {"http://exa\tmple.com/", "exa\tmple.com"},
      {"\xc2\xa0" "example.com", "\xc2\xa0" "example.com"},
      // A byte-order mark among the leading spaces goes, as readLines()
      // leaves one on a file's first line; elsewhere it is text.
      {"\xef\xbb\xbfhttps://www.example.com/", "www.example.com"},
      {"\xef\xbb\xbf" "example.com:8080", "example.com"},
      {" \xef\xbb\xbf\t//cdn.example/x", "cdn.example"},
      {"\xef\xbb\xbf\xef\xbb\xbf" "blog.sn:/x", "blog.sn"},
      {"\xef\xbb\xbf", none},
      {"\xef\xbb" "example.com", "\xef\xbb" "example.com"},
      {"http://\xef\xbb\xbf" "example.com/", "\xef\xbb\xbf" "example.com"},
      {"example.com\xef\xbb\xbf", "example.com\xef\xbb\xbf"},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// The host is a view into the input, so a caller can tell when it is the
// whole input and hand that back.
TEST(UrlHost, ViewsIntoTheInput) {
  const std::string_view url = " http://example.com:80/";
  const auto host = url_host(url);
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(host->data(), url.data() + 8);
  const std::string_view bare = "example.com";
  EXPECT_EQ(url_host(bare)->data(), bare.data());
  EXPECT_EQ(url_host(bare)->size(), bare.size());
}

// Bytes past ASCII and the NUL byte are ordinary host bytes: nothing the
// scan does depends on them.
TEST(UrlHost, AnyBytes) {
  const std::string with_nul("http://a\0b.example/", 19);
  EXPECT_EQ(host_of(with_nul), std::string("a\0b.example", 11));
  EXPECT_EQ(host_of("http://\xff\xfe.example/"), "\xff\xfe.example");
}

TEST(UrlHost, LongAuthorities) {
  // Many '@' and ':' in one authority: each is looked at once.
  std::string url = "http://";
  for (int i = 0; i < 200000; ++i) url += "a:b@";
  url += "host.example:1/";
  EXPECT_EQ(host_of(url), "host.example");
  const std::string brackets = "http://" + std::string(1 << 20, '[') + ":80";
  EXPECT_EQ(host_of(brackets).size(), (std::size_t{1} << 20) + 3);
}
