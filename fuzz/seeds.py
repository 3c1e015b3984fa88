#!/usr/bin/env python3
"""Writes the committed seed corpus, fuzz/corpus/<target>/, one file per seed.

The seeds are the inputs that broke other implementations in this field:
Punycode digits that overflow 32 and 64 bits, decoded values past U+10FFFF
and surrogates, "xn--" labels that decode to ASCII only or to nothing,
mixed-case prefixes, long runs of joiners and of combining marks, labels that
end right after a right-to-left character; plus the malformed UTF-8 forms and
the textbook normalisation cases; IP addresses in every form, at and
past each limit; and hosts near the lookalike check's targets. Rerun after editing; files are named by content so that
reruns are stable.
"""
import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

ZWNJ, ZWJ = "\u200c", "\u200d"
MARKS = "\u0301\u0327"

PUNYCODE_DECODE = [
    "xn--bcher-kva", "XN--BCHER-KVA", "Xn--bcher-kva", "xN--tda", "xn--TDA",
    "xn--" + "9" * 20,              # 64-bit weight overflow
    "xn--" + "z" * 20,
    "xn--xw902716a",                # n past 32 bits
    "xn--99999999a", "xn--zzzzzzzzzzzz9",
    "xn--ib9b",                     # U+D800
    "xn--en32g",                    # 0x110000
    "xn--dn32g",                    # U+10FFFF
    "xn--abc-", "xn--a-", "xn--", "xn---", "xn---tda", "xn----",
    "xn--a_b-cd", "xn--a_b", "xn--9", "xn--a-b-c",
    "xn--" + "a" * 1020, "xn--" + "a" * 1021,
    "xn--wgv71a119e", "xn--4db", "xn--a-xbb", "xn--xn---3ra",
    "bcher-kva", "tda", "",
]

UNICODE_LABELS = [
    "bücher", "Bücher", "ü", "faß", "日本語", "a_ü", "ü-", "xn--ü", "a b ü",
    "\u05d0", "ab\u05d0", "\u0628" + ZWNJ * 40, "\u0915\u094d" + ZWJ * 40,
    "a" + MARKS * 100, "".join(chr(0x4e00 + 7 * i) for i in range(200)),
    "\U0010ffff\u0080", "\u0080" * 300,
]

DOMAINS = [
    "bücher.de", "xn--bcher-kva.de", "XN--bcher-kva.de.", "xn--bcher-KVA.de",
    "xn---tda.de", "xn--abc-.de", "xn--9.com", "a..b", ".", "a..", ".a",
    "a" * 59 + "ü.de", "a" * 60 + "ü.de", "a" * 63 + ".com", "a" * 64 + ".com",
    "xn--.com", "Xn--tda.xN--tda", "example.com:8080", "a_b.-c",
    "\u0628" + ZWNJ + "\u0628.com", "a.\u05d0", "a.\u05d0.", "xn--ü.de",
    "xn--" + "9" * 20 + ".com", "xn--xw902716a.com", "xn--en32g.com",
    ".".join(["ab"] * 130), "\u05d0" + MARKS * 50 + ".de",
    "xn----eha.de",                 # decodes to "-ü", which fails the hyphen rule
]

HOSTS = [
    "Example.COM.", "faß.de", "XN--FA-HIA.DE", "a\u00adb.com", "\u00ad.com",
    "xn--", "xn--abc-", "xn--abc-.com", "a\u00a0b.com", "a_b.example",
    "\u0c5c.in", "\u0915\u094d\u200c\u0937", "\u0915\u200c\u0937",
    "\u0628\u200c\u0627", "\u0627\u200c\u0628", "\u0628\u064b\u200c\u064b\u0627",
    "\u0628\u200c\u064b", "abc.\u05d0", "123.\u05d0", "\u05d0", "\u05d0.",
    "a.\u05d0.", "\u05d01", "\u05d0\u0660", "\u05d00\u0660", "\u05d0\u0300",
    "\u05d0a", "a\u05d0", "xn--4db", "xn--4db.", "a!.xn--4db", "xn--a-xbb",
    "xn--0ca", "xn--3ba", "example.com\u3002", "a\u3002b", "a\uff0eb\uff61c",
    "\u0628" + ZWNJ * 60, "\u0628" + (ZWNJ + "\u0628") * 60,
    ("\u0915\u094d" + ZWJ) * 30, ZWJ + "a", ZWNJ,
    "a" + MARKS * 100, "\u0301a", "Xn--bcher-kva", "xN--bcher-kva.de",
    "xn--" + "9" * 20 + ".com", "xn--xw902716a", "xn--en32g", "xn--ib9b",
    "a_ü.de", "a b\u00fc.de", "ab--c", "-a.b", "a-.b",
    "a" * 63 + ".com", "a" * 64 + ".com", ".".join(["a" * 63] * 4),
    ".".join(["bücher"] * 50), "\ufb01.de", "\u1e9e.de", "\u03c2.gr",
    "\u2488.com", "\U000e0100a", "a\U000e01f0", "\u212b.de",
]

IP_ADDRESSES = [
    "1.2.3.4", "1.2.3.4.", "1.2.3.4..", "1.2.3.4.5", "0x7f.1", "0X7F.0.0.1",
    "0177.0.0.01", "0x", "0", "00000000000001", "08", "09", "foo.09", "1..2",
    "255.255.255.255", "256.0.0.1", "1.16777216", "4294967295", "4294967296",
    "0xffffffff", "0x100000000", "037777777777", "9" * 40, "0x" + "0" * 40 + "1",
    "::", "::1", "0:0::1", "1::", "1:0:0:4:0:0:7:8", "1:2:3:4:5:6:7:8",
    "1:2:3:4:5:6:7:8:9", "1::2::3", ":1", "1:", "12345::", "2001:DB8::1",
    "::127.0.0.1", "::ffff:192.168.0.1", "1:2:3:4:5:6:1.2.3.4", "::1.2.3.04",
    "::1.2.3", "::256.0.0.1", "1:2:3:4:5:6:7:1.2.3.4", "::1.2.3.4.",
    b"\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00",
]


def nfc_triples(points):
    return b"".join(bytes([(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF]) for p in points)


NFC = [
    nfc_triples(p) for p in [
        [0x61, 0x301, 0x327], [0x41, 0x316, 0x301], [0x41, 0x301, 0x301],
        [0x212B], [0x958], [0x344], [0x301, 0x41], [0x301, 0x41, 0x301],
        [0x1100, 0x1161, 0x11A8], [0xAC00, 0x11A8], [0xAC00, 0x11A7],
        [0x1100, 0x1176], [0xF73], [0xF71, 0xF72, 0xF74], [0x1D15E],
        [0x61] + [0x301, 0x327] * 100, [0x61] + [0x316, 0x301] * 40,
        [0xC5, 0x30A, 0x323],
    ]
] + [bytes([0xFF, 0x00, 0x00]) + nfc_triples([0x301])]

UTF8 = [
    b"", b"A\x00", "é€😀".encode(), b"\x80", b"\xf8", b"\xff", b"\xc3",
    b"\xe2\x82", b"\xc3\x28", b"\xe2\x41\x82", b"\xc0\x80", b"\xc1\xbf",
    b"\xe0\x80\x80", b"\xf0\x8f\xbf\xbf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80",
    b"\xf5\x80\x80\x80", b"\xf4\x8f\xbf\xbf", b"\xed\x9f\xbf\xee\x80\x80",
]


# Hosts near the lookalike check's targets, one of each kind and the edges
# between kinds: a lookalike and a typo at once, dots added, the name with
# hyphens or without dots, short and common-word labels, Unicode and xn--.
LOOKALIKES = [
    "раураl.com", "pàypal.com", "paypa1l.com", "pay.pal.com", "p.a.y.p.a.l.com",
    "paypal-com.evil.example", "paypalcom.net", "paypal.com.secure.example",
    "paypal-login.com", "loginpaypal.net", "my-ebay.com", "myebay.com", "ebay.example.org",
    "mail.com", "web-mail.com", "rnail.ru", "mail-ru.example", "bucher.de", "xn--bcher-kva.com",
    "bamesandnobel.com", "orange.fr", "0range.com", "t-m0bile.de", "tmobile.de",
    "amazoncouk.com", "www.google.com", "google.co", "g00gle.com", "apple.com",
    "wellsfarɢo.com", "a" * 300 + ".com", "-" * 70 + ".paypal.net", "x." * 120 + "paypal.co",
]


def encode(items):
    return [i if isinstance(i, bytes) else i.encode("utf-8") for i in items]


CORPORA = {
    "utf8": encode(UTF8),
    "punycode_decode": encode(PUNYCODE_DECODE),
    "punycode_encode": encode(UNICODE_LABELS + PUNYCODE_DECODE[:6]),
    "domain": encode(DOMAINS + UNICODE_LABELS),
    "nfc": NFC,
    "host": encode(HOSTS + DOMAINS),
    "ip_address": encode(IP_ADDRESSES),
    "lookalike": encode(LOOKALIKES),
}


def main():
    for target, seeds in CORPORA.items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for seed in seeds:
            name = "seed-" + hashlib.sha1(seed).hexdigest()[:16]
            with open(os.path.join(folder, name), "wb") as out:
                out.write(seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
