#!/usr/bin/env python3
"""Writes the host corpora that the benchmarks run on.

Four classes, one host per line (UTF-8), one file each in the output folder:

  ascii_lower.txt  lower-case ASCII hosts of the shapes seen in logs and crawls:
                   www and service subdomains, brand-like names, country and
                   generic suffixes, cloud and CDN host names with digits
  ascii_mixed.txt  the same kind of hosts with upper-case letters (title case,
                   all capitals, or a few letters), as typed or pasted
  idn_unicode.txt  hosts with labels in Latin with diacritics, Greek,
                   Cyrillic, Arabic, Hebrew, Devanagari, Han, Hangul and Thai,
                   under ASCII or native suffixes, in NFC, some in title case
  idn_ace.txt      the hosts of idn_unicode.txt line for line, lower-cased and
                   written in their "xn--" form

The output depends only on --count and --seed: the same arguments give the
same files byte for byte on any machine (standard library only, no hash
randomisation involved).

    python3 bench/make_corpus.py --out build/bench/corpus --count 20000
"""

import argparse
import os
import random
import unicodedata

SERVICE_PREFIXES = [
    "www", "www", "www", "mail", "m", "api", "cdn", "static", "img", "images",
    "blog", "shop", "store", "login", "accounts", "docs", "support", "news",
    "media", "assets", "app", "dev", "admin", "secure", "portal", "en", "de",
    "fr", "s3", "ftp", "smtp", "ns1", "ns2", "mx", "web", "video", "edge",
]
SUFFIXES = [
    "com", "com", "com", "com", "net", "org", "de", "co.uk", "io", "fr", "ru",
    "jp", "com.br", "nl", "it", "pl", "es", "info", "com.au", "ca", "ch",
    "cn", "in", "edu", "gov", "co", "us", "se", "be", "at", "dk", "cz",
]
SYLLABLES = [
    "ka", "lo", "mi", "ne", "ta", "ro", "si", "vu", "ze", "pa", "do", "gle",
    "book", "net", "flix", "soft", "tech", "data", "cloud", "shop", "mart",
    "hub", "lab", "ly", "fy", "star", "sun", "moon", "bay", "tube", "gram",
    "link", "zone", "cast", "wave", "port", "lane", "max", "pro", "bit",
]
CLOUD_SUFFIXES = [
    "compute.amazonaws.com", "cloudfront.net", "akamaiedge.net",
    "googleusercontent.com", "azurewebsites.net", "herokuapp.com",
    "fastly.net", "edgekey.net", "blob.core.windows.net", "githubusercontent.com",
]

# A few real words per script, lower case and in NFC.
SCRIPTS = {
    "latin": ["bücher", "münchen", "straße", "café", "niño", "españa", "łódź",
              "kraków", "zürich", "señor", "crème", "brûlée", "čeština", "ålesund",
              "øresund", "tiếng", "việt", "français", "über", "größe", "söder",
              "kööpenhamina", "ñandú", "açaí", "jalapeño"],
    "greek": ["παράδειγμα", "ελλάδα", "αθήνα", "δοκιμή", "ιστοσελίδα", "κόσμος",
              "θάλασσα", "ήλιος", "βιβλίο", "μουσική", "ταξίδι", "φως"],
    "cyrillic": ["пример", "москва", "россия", "испытание", "книга", "новости",
                 "магазин", "почта", "погода", "київ", "україна", "сайт", "банк",
                 "работа", "музыка", "софия"],
    "arabic": ["مثال", "اختبار", "موقع", "عربي", "شبكة", "السعودية", "مصر",
               "كتاب", "اخبار", "سوق", "بنك", "جامعة"],
    "hebrew": ["דוגמה", "בדיקה", "ישראל", "אתר", "חדשות", "ספר", "קניות",
               "בנק", "מוזיקה", "עולם"],
    "devanagari": ["उदाहरण", "भारत", "परीक्षा", "हिन्दी", "समाचार", "किताब",
                   "बाज़ार", "संगीत", "दुनिया", "नमस्ते"],
    "han": ["例子", "测试", "中国", "日本語", "网站", "新闻", "公司", "商店",
            "音乐", "世界", "東京", "北京", "香港", "銀行", "大学"],
    "hangul": ["한국", "예시", "테스트", "서울", "뉴스", "쇼핑", "은행", "음악",
               "세계", "대학교", "도서관"],
    "thai": ["ไทย", "ตัวอย่าง", "ทดสอบ", "ข่าว", "ร้านค้า", "ธนาคาร", "เพลง",
             "โลก", "กรุงเทพ", "มหาวิทยาลัย"],
}
NATIVE_SUFFIXES = {
    "cyrillic": ["рф", "бг", "укр"],
    "arabic": ["السعودية", "مصر", "امارات"],
    "hebrew": ["ישראל"],
    "devanagari": ["भारत"],
    "han": ["中国", "公司", "网络", "香港"],
    "hangul": ["한국"],
    "thai": ["ไทย"],
    "greek": ["ελ"],
}
# Suffixes that read naturally after each script; right-to-left labels with a
# left-to-right suffix are ordinary bidi domain names.
ASCII_SUFFIXES = {
    "latin": ["de", "com", "es", "pl", "fr", "ch", "no", "vn", "at", "net"],
    "greek": ["gr", "com", "eu", "cy"],
    "cyrillic": ["ru", "com", "bg", "ua", "kz"],
    "arabic": ["com", "sa", "eg", "ae", "net"],
    "hebrew": ["co.il", "com", "org.il"],
    "devanagari": ["in", "com", "org"],
    "han": ["cn", "jp", "com", "tw", "hk"],
    "hangul": ["kr", "com", "co.kr"],
    "thai": ["th", "com", "co.th"],
}


def ascii_word(rng):
    word = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 3)))
    roll = rng.random()
    if roll < 0.15:
        word += str(rng.randint(1, 999))
    elif roll < 0.30:
        word += "-" + "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 2)))
    return word


def ascii_host(rng):
    roll = rng.random()
    if roll < 0.12:
        # Cloud and CDN names: long, digit-heavy first labels.
        ip = "-".join(str(rng.randint(1, 254)) for _ in range(4))
        return "{}-{}.{}".format(rng.choice(["ec2", "ip", "host", "node", "d"]), ip,
                                 rng.choice(CLOUD_SUFFIXES))
    labels = []
    if roll < 0.75:
        labels.append(rng.choice(SERVICE_PREFIXES))
    if rng.random() < 0.15:
        labels.append(ascii_word(rng))
    labels.append(ascii_word(rng))
    labels.append(rng.choice(SUFFIXES))
    return ".".join(labels)


def mix_case(rng, host):
    roll = rng.random()
    if roll < 0.35:
        mixed = ".".join(label[:1].upper() + label[1:] for label in host.split("."))
    elif roll < 0.55:
        mixed = host.upper()
    else:
        chars = list(host)
        for i, ch in enumerate(chars):
            if ch.isalpha() and rng.random() < 0.3:
                chars[i] = ch.upper()
        mixed = "".join(chars)
    if mixed == host:
        # Every host of the class holds at least one upper-case letter.
        for i, ch in enumerate(host):
            if ch.isalpha():
                mixed = host[:i] + ch.upper() + host[i + 1:]
                break
    return mixed


def idn_label(rng, script):
    words = SCRIPTS[script]
    label = rng.choice(words)
    roll = rng.random()
    if roll < 0.35:
        label += rng.choice(words)
    elif roll < 0.55:
        label += str(rng.randint(1, 99))
    elif roll < 0.65 and script not in ("arabic", "hebrew"):
        label += "-" + rng.choice(words)
    return label


def idn_host(rng):
    script = rng.choice(sorted(SCRIPTS))
    labels = []
    if rng.random() < 0.25:
        labels.append(rng.choice(["www", "mail", "shop", "news", "m"]))
    labels.append(idn_label(rng, script))
    if script in NATIVE_SUFFIXES and rng.random() < 0.3:
        labels.append(rng.choice(NATIVE_SUFFIXES[script]))
    else:
        labels.append(rng.choice(ASCII_SUFFIXES[script]))
    host = ".".join(labels)
    if script in ("latin", "greek", "cyrillic") and rng.random() < 0.2:
        host = ".".join(label[:1].upper() + label[1:] for label in host.split("."))
    return unicodedata.normalize("NFC", host)


def ace_form(host):
    labels = []
    for label in host.lower().split("."):
        if label.isascii():
            labels.append(label)
        else:
            labels.append("xn--" + label.encode("punycode").decode("ascii"))
    return ".".join(labels)


def write(path, hosts):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        for host in hosts:
            out.write(host)
            out.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--count", type=int, default=20000, help="hosts per class")
    parser.add_argument("--seed", type=int, default=20261216)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    rng = random.Random(args.seed)
    lower = [ascii_host(rng) for _ in range(args.count)]
    rng = random.Random(args.seed + 1)
    mixed = [mix_case(rng, ascii_host(rng)) for _ in range(args.count)]
    rng = random.Random(args.seed + 2)
    idn = [idn_host(rng) for _ in range(args.count)]

    write(os.path.join(args.out, "ascii_lower.txt"), lower)
    write(os.path.join(args.out, "ascii_mixed.txt"), mixed)
    write(os.path.join(args.out, "idn_unicode.txt"), idn)
    write(os.path.join(args.out, "idn_ace.txt"), [ace_form(host) for host in idn])


if __name__ == "__main__":
    main()
