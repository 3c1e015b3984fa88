"""The permutations of brand sites that domain-permutation tools generate,
written here from their usual kinds, to measure how many host_lookalike()
finds with the right target (bench/lookalike_recall.R).

Usage: lookalike_permutations.py SITE... > permutations.tsv
Each line: the site, a permutation, the kind of permutation. The
homoglyphs are those of the tools' tables, applied once and then once more
over every window of the label, as the tools do; that is why they are most
of the output.
"""
import sys
GLYPHS = {
'0': ['o'], '1': ['l', 'i'], '3': ['8'], '6': ['9'], '8': ['3'], '9': ['6'],
'a': ['à','á','â','ã','ä','å','ɑ','ạ','ǎ','ă','ȧ','ą','ə'],
'b': ['d','lb','ʙ','ɓ','ḃ','ḅ','ḇ','ƅ'],
'c': ['e','ƈ','ċ','ć','ç','č','ĉ','ᴄ'],
'd': ['b','cl','dl','ɗ','đ','ď','ɖ','ḑ','ḋ','ḍ','ḏ','ḓ'],
'e': ['c','é','è','ê','ë','ē','ĕ','ě','ė','ẹ','ę','ȩ','ɇ','ḛ'],
'f': ['ƒ','ḟ'],
'g': ['q','ɢ','ɡ','ġ','ğ','ǵ','ģ','ĝ','ǧ','ǥ'],
'h': ['lh','ĥ','ȟ','ħ','ɦ','ḧ','ḩ','ⱨ','ḣ','ḥ','ḫ','ẖ'],
'i': ['1','l','í','ì','ï','ı','ɩ','ǐ','ĭ','ỉ','ị','ɨ','ȋ','ī','ɪ'],
'j': ['ʝ','ǰ','ɉ','ĵ'],
'k': ['lk','ik','lc','ḳ','ḵ','ⱪ','ķ','ᴋ'],
'l': ['1','i','ɫ','ł'],
'm': ['n','nn','rn','rr','ṁ','ṃ','ᴍ','ɱ','ḿ'],
'n': ['m','r','ń','ṅ','ṇ','ṉ','ñ','ņ','ǹ','ň','ꞑ'],
'o': ['0','ȯ','ọ','ỏ','ơ','ó','ö','ᴏ'],
'p': ['ƿ','ƥ','ṕ','ṗ'],
'q': ['g','ʠ'],
'r': ['ʀ','ɼ','ɽ','ŕ','ŗ','ř','ɍ','ɾ','ȓ','ȑ','ṙ','ṛ','ṟ'],
's': ['ʂ','ś','ṣ','ṡ','ș','ŝ','š','ꜱ'],
't': ['ţ','ŧ','ṫ','ṭ','ț','ƫ'],
'u': ['ᴜ','ǔ','ŭ','ü','ʉ','ù','ú','û','ũ','ū','ų','ư','ů','ű','ȕ','ȗ','ụ'],
'v': ['ṿ','ⱱ','ᶌ','ṽ','ⱴ','ᴠ'],
'w': ['vv','ŵ','ẁ','ẃ','ẅ','ⱳ','ẇ','ẉ','ẘ','ᴡ'],
'x': ['ẋ','ẍ'],
'y': ['ʏ','ý','ÿ','ŷ','ƴ','ȳ','ɏ','ỿ','ẏ','ỵ'],
'z': ['ʐ','ż','ź','ᴢ','ƶ','ẓ','ẕ','ⱬ'],
}
KB = ['1234567890-', 'qwertyuiop', 'asdfghjkl', 'zxcvbnm']
def adjacent():
    adj = {}
    for layout in (['1234567890-','qwertyuiop','asdfghjkl','zxcvbnm'], ['1234567890-','qwertzuiop','asdfghjkl','yxcvbnm'], ['1234567890-','azertyuiop','qsdfghjklm','wxcvbn']):
        for r, row in enumerate(layout):
            for i, c in enumerate(row):
                s = adj.setdefault(c, set())
                for rr in (r-1, r, r+1):
                    if 0 <= rr < len(layout):
                        for ii in (i-1, i, i+1):
                            if 0 <= ii < len(layout[rr]) and (rr, ii) != (r, i): s.add(layout[rr][ii])
    return adj
ADJ = adjacent()
TLDS = ['com','net','org','info','biz','co','io','me','us','uk','co.uk','de','fr','it','es','nl','ru','cn','jp','br','com.br','in','au','com.au','ca','pl','xyz','online','site','top','app','shop','cc','tk','ml','ga','cf','gq','live','club','ch','at','be','se','no','dk','fi','pt','mx','com.mx','ar','com.ar','tr','com.tr','kr','co.kr','vn','id','co.id','za','co.za']
VOWELS = 'aeiou'
def fuzz(domain, tld):
    out = {}
    def add(kind, d, t=tld):
        if d and d != domain and not d.startswith('-') and not d.endswith('-') and '..' not in d and not d.startswith('.') and not d.endswith('.'):
            out.setdefault(d + '.' + t, kind)
    n = len(domain)
    for c in 'abcdefghijklmnopqrstuvwxyz0123456789': add('addition', domain + c)
    for i, c in enumerate(domain):
        for b in range(8):
            f = chr(ord(c) ^ (1 << b))
            if f.isascii() and (f.isalnum() and f.lower() == f or f == '-'): add('bitsquatting', domain[:i] + f + domain[i+1:])
    # homoglyph: windows, twice
    def mix(d):
        for w in range(1, len(d)):
            for i in range(len(d) - w + 1):
                pre, win, suf = d[:i], d[i:i+w], d[i+w:]
                for c in set(win):
                    for g in GLYPHS.get(c, []):
                        yield pre + win.replace(c, g) + suf
    r1 = set(mix(domain)); r2 = set()
    for r in r1: r2.update(mix(r))
    for d in sorted(r1 | r2): add('homoglyph', d)
    for i in range(1, n): add('hyphenation', domain[:i] + '-' + domain[i:])
    for i in range(1, n - 1):
        for k in ADJ.get(domain[i], ()):
            add('insertion', domain[:i] + k + domain[i:]); add('insertion', domain[:i+1] + k + domain[i+1:])
    for i in range(n): add('omission', domain[:i] + domain[i+1:])
    for i in range(n):
        if domain[i].isalpha(): add('repetition', domain[:i] + domain[i] + domain[i:])
    for i in range(n):
        for k in ADJ.get(domain[i], ()): add('replacement', domain[:i] + k + domain[i+1:])
    for i in range(1, n):
        if domain[i] not in '-.' and domain[i-1] not in '-.': add('subdomain', domain[:i] + '.' + domain[i:])
    for i in range(n - 1):
        if domain[i] != domain[i+1]: add('transposition', domain[:i] + domain[i+1] + domain[i] + domain[i+2:])
    for i in range(n):
        if domain[i] in VOWELS:
            for v in VOWELS: add('vowel-swap', domain[:i] + v + domain[i+1:])
    # various
    if '.' in tld:
        add('various', domain, tld.split('.')[-1]); add('various', domain + tld.replace('.', ''), 'com')
    else:
        add('various', domain + tld, tld)
        if tld != 'com':
            add('various', domain + '-' + tld, 'com'); add('various', domain + tld, 'com')
    for t in TLDS:
        if t != tld: out.setdefault(domain + '.' + t, 'tld-swap')
    return out
if __name__ == '__main__':
    rows = []
    for site in sys.argv[1:]:
        label, tld = site.split('.', 1)
        for host, kind in fuzz(label, tld).items(): rows.append((site, host, kind))
    sys.stdout.write(''.join(f'{s}\t{h}\t{k}\n' for s, h, k in rows))
