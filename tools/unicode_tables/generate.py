#!/usr/bin/env python3
"""Generates the per-version Unicode table units and headers of ravelin.

Reads the published data files of each built-in Unicode version and writes
src/unicode/generated/unicode_<major>_<minor>_<update>.cpp, holding the packed
tables, the twelve lookups of src/unicode/tables.hpp (eight for IDNA and NFC,
three for the security rules, one for lookalike Latin letters) and
UNICODE_VERSION, and beside it a .hpp declaring the tables and defining the
lookups inline.
README.md beside this script explains the packing and how to run it.
"""

import argparse
import os
import re
import sys

# The one place that names the built-in versions and their C++ namespaces,
# oldest first; the last is the default. Adding a version is one line here
# (and its data folder) before `make tables`.
VERSIONS = (
    ("15.1.0", "u15"),
    ("16.0.0", "u16"),
    ("17.0.0", "u17"),
)

CODE_POINTS = 0x110000
SHIFT_CANDIDATES = range(3, 11)
HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3

# Values of the enumerations in tables.hpp, by the names the data files use.
QUICK_CHECK = {"Y": 0, "N": 1, "M": 2}
IDNA_STATUS = ("valid", "ignored", "mapped", "deviation", "disallowed",
               "disallowed_STD3_valid", "disallowed_STD3_mapped")
BIDI_CLASS = ("L", "R", "AL", "AN", "EN", "ES", "ET", "CS", "NSM", "BN", "B", "S",
              "WS", "ON", "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI")
JOINING_TYPE = {"U": "Non_Joining", "C": "Join_Causing", "D": "Dual_Joining",
                "L": "Left_Joining", "R": "Right_Joining", "T": "Transparent"}
JOINING_VALUE = {name: value for value, name in enumerate(
    ("Non_Joining", "Join_Causing", "Dual_Joining", "Left_Joining", "Right_Joining",
     "Transparent"))}

# Byte sizes of the record types of src/unicode/table_layout.hpp (with padding).
DECOMPOSITION_RECORD_BYTES = 4
COMPOSITION_RECORD_BYTES = 4
COMPOSITION_PAIR_BYTES = 8
IDNA_RECORD_BYTES = 6
MARK_RANGE_BYTES = 8
JOINING_RANGE_BYTES = 12
SECURITY_RECORD_BYTES = 4
SCRIPT_SET_BYTES = 32
PROTOTYPE_RECORD_BYTES = 4
SCRIPT_SET_WORDS = 4
LATIN_LETTER_BYTES = 4

U16_MAX = 0xFFFF
U8_MAX = 0xFF

# The bits of an IDNA record's flags (IdnaFlag in tables.hpp): what the code
# points that mapping writes for a code point hold, so that a host whose
# code points set none of them skips the step that looks for it; and
# whether its status is one of the two STD3 statuses, which the label checks
# then look up again.
IDNA_FLAG = {"nfc_check": 1, "right_to_left": 2, "combining_mark": 4, "joiner": 8,
             "std3_status": 16}
# Mapping writes the code point itself under these statuses (nontransitional:
# a deviation stays; under the STD3 rules a STD3 status keeps the code point
# for the label checks), its mapping under the mapped ones (without the STD3
# rules for disallowed_STD3_mapped), nothing otherwise.
IDNA_WRITES_ITSELF = ("valid", "deviation", "disallowed_STD3_valid", "disallowed_STD3_mapped")
IDNA_WRITES_MAPPING = ("mapped", "disallowed_STD3_mapped")
IDNA_STD3_STATUSES = ("disallowed_STD3_valid", "disallowed_STD3_mapped")

# The bits of a security record's flags (SecurityFlag in tables.hpp). The
# last four are sets that the display rules (src/security/rules/) read.
SECURITY_FLAG = {"allowed": 1, "nonspacing_mark": 2, "default_ignorable": 4, "decomposes": 8,
                 "ascii_word_skeleton": 16, "reads_as_punctuation": 32, "reads_as_digit": 64,
                 "script_bound_mark": 128}

# The punctuation a reader splits a host or a URL at, and U+00B7 MIDDLE DOT,
# the prototype that confusables.txt gives the raised dots: a code point
# whose prototype is one of these reads as that punctuation, unless it is a
# letter of a script's alphabet, a digit or a spacing mark (Hebrew yod, the
# Arabic-Indic zero, the visargas), which readers of its script read as such
# (modifier letters, Lm, are no alphabet: U+02BC reads as an apostrophe).
URL_PUNCTUATION = frozenset(map(ord, "-./\\:',=?@#_~;\"&%+!")) | {0x00B7}
# Code points that read as URL punctuation though confusables.txt gives none
# of it as their prototype: the middle dot itself, the Armenian hyphen, and
# the solidus overlays, which strike a slash through the letter before them.
PUNCTUATION_LOOKALIKES = {
    0x00B7: "MIDDLE DOT",
    0x058A: "ARMENIAN HYPHEN",
    0x0337: "COMBINING SHORT SOLIDUS OVERLAY",
    0x0338: "COMBINING LONG SOLIDUS OVERLAY",
}
PUNCTUATION_LOOKALIKE_EXCLUDED = ("Lu", "Ll", "Lt", "Lo", "Nd", "Mc")
# Letters that read as a digit though confusables.txt gives them no digit as
# their prototype, with the digit each reads as.
DIGIT_LOOKALIKES = {
    0x0437: "3",  # CYRILLIC SMALL LETTER ZE
    0x0577: "2",  # ARMENIAN SMALL LETTER SHA
    0x10D9: "3",  # GEORGIAN LETTER KAN
}

# The numbering of script bits (enum class Script in tables.hpp), by long
# name: the scripts that the security rules name come first, so that their
# bits are the same in every version; the pseudo-scripts that a set is
# augmented with follow (no code point carries them). Every other script of
# the version's PropertyValueAliases.txt comes after these, in order of short
# name.
SCRIPT_ORDER = (
    "Common", "Inherited", "Latin", "Greek", "Cyrillic", "Han", "Hiragana", "Katakana",
    "Hangul", "Bopomofo", "Arabic", "Armenian", "Bengali", "Devanagari", "Ethiopic",
    "Georgian", "Gujarati", "Gurmukhi", "Hebrew", "Kannada", "Khmer", "Lao", "Malayalam",
    "Myanmar", "Oriya", "Sinhala", "Tamil", "Telugu", "Thaana", "Thai", "Tibetan",
)
# Latin letters that read as a plain ASCII letter with a hook, a stroke, a bar
# or a curl added, or drawn as a small capital (ʙ, ɾ, ƈ, ᶌ, ꞑ): phishing uses
# them for that letter, yet most have neither a canonical decomposition nor
# a confusable prototype that leads back to it. The name gives the letter.
# Only code points without a canonical decomposition are taken (NFD already
# takes the others to their letter), and none below U+0080.
LATIN_LETTER_NAME = re.compile(
    r"^LATIN (SMALL LETTER|LETTER SMALL CAPITAL|SMALL CAPITAL LETTER)( DOTLESS)? ([A-Z])"
    r"( WITH .+| BAR)?$")
PSEUDO_SCRIPTS = (("Hanb", "Han_with_Bopomofo"), ("Jpan", "Japanese"), ("Kore", "Korean"))
MAX_SCRIPTS = 64 * SCRIPT_SET_WORDS


class GeneratorError(Exception):
    pass


# --------------------------------------------------------------------------
# Reading the data files

def data_lines(path):
    """Yields (line number, fields) of every data line, comments removed."""
    with open(path, encoding="utf-8-sig") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if line:
                yield number, [field.strip() for field in line.split(";")]


def code_point_range(text):
    first, _, last = text.partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def check_version(path, version, required=True):
    """Refuses a file whose header names another version than its folder.

    The header is the comment block before the first data line: the security
    files name their version several lines down. A file that need not name
    one (required false) and names none is taken as it is.
    """
    head = []
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            if line.strip() and not line.lstrip().startswith("#"):
                break
            head.append(line)
    named = re.search(r"-(\d+\.\d+\.\d+)\.txt|Version: (\d+\.\d+\.\d+)", "".join(head))
    if named is None:
        if not required:
            return
        raise GeneratorError(f"{path}: no version in the file header")
    found = named.group(1) or named.group(2)
    if found != version:
        raise GeneratorError(f"{path}: header names version {found}, expected {version}")


class UnicodeData:
    """The properties of every code point of one version that the tables need."""

    def __init__(self, folder, version):
        path = lambda name: os.path.join(folder, name)
        for name in ("DerivedNormalizationProps.txt", "PropList.txt",
                     "DerivedCoreProperties.txt", "extracted/DerivedJoiningType.txt",
                     "IdnaMappingTable.txt", "Scripts.txt", "ScriptExtensions.txt",
                     "PropertyValueAliases.txt"):
            check_version(path(name), version)
        for name in ("security/IdentifierStatus.txt", "security/confusables.txt"):
            check_version(path(name), version, required=False)

        self.combining_class = [0] * CODE_POINTS
        self.is_mark = [False] * CODE_POINTS
        self.bidi = [None] * CODE_POINTS
        self.decomposition = {}  # canonical mappings, one level
        self.nonspacing = [False] * CODE_POINTS
        self.digit = [0] * CODE_POINTS  # decimal digit value + 1, 0 for none
        self.category = {}  # general category of every code point UnicodeData.txt lists
        self.latin_letter_base = {}  # LATIN_LETTER_NAME: code point to its ASCII letter
        self._read_unicode_data(path("UnicodeData.txt"))

        self.quick_check = [QUICK_CHECK["Y"]] * CODE_POINTS
        self.composition_excluded = set()
        for _, fields in data_lines(path("DerivedNormalizationProps.txt")):
            if fields[1] == "NFC_QC":
                for cp in code_point_range(fields[0]):
                    self.quick_check[cp] = QUICK_CHECK[fields[2]]
            elif fields[1] == "Full_Composition_Exclusion":
                self.composition_excluded.update(code_point_range(fields[0]))

        bidi_default_bn = set()
        for _, fields in data_lines(path("PropList.txt")):
            if fields[1] == "Noncharacter_Code_Point":
                bidi_default_bn.update(code_point_range(fields[0]))
        self.default_ignorable = set()
        for _, fields in data_lines(path("DerivedCoreProperties.txt")):
            if fields[1] == "Default_Ignorable_Code_Point":
                self.default_ignorable.update(code_point_range(fields[0]))
        bidi_default_bn.update(self.default_ignorable)
        bn, l = BIDI_CLASS.index("BN"), BIDI_CLASS.index("L")
        for cp in range(CODE_POINTS):
            if self.bidi[cp] is None:
                self.bidi[cp] = bn if cp in bidi_default_bn else l

        self.joining = [JOINING_VALUE["Non_Joining"]] * CODE_POINTS
        for _, fields in data_lines(path("extracted/DerivedJoiningType.txt")):
            value = JOINING_VALUE[JOINING_TYPE[fields[1]]]
            for cp in code_point_range(fields[0]):
                self.joining[cp] = value

        disallowed = (IDNA_STATUS.index("disallowed"), (), 0)
        self.idna = [disallowed] * CODE_POINTS
        for number, fields in data_lines(path("IdnaMappingTable.txt")):
            if fields[1] not in IDNA_STATUS:
                raise GeneratorError(f"IdnaMappingTable.txt:{number}: unknown status {fields[1]}")
            status = IDNA_STATUS.index(fields[1])
            mapping = ()
            if fields[1] in ("mapped", "deviation", "disallowed_STD3_mapped") and len(fields) > 2:
                mapping = tuple(int(cp, 16) for cp in fields[2].split())
            for cp in code_point_range(fields[0]):
                self.idna[cp] = (status, mapping, self._idna_flags(fields[1], cp, mapping))

        self._read_scripts(path)
        self.allowed = set()
        for number, fields in data_lines(path("security/IdentifierStatus.txt")):
            if fields[1] == "Allowed":
                self.allowed.update(code_point_range(fields[0]))
            elif fields[1] != "Restricted":
                raise GeneratorError(f"IdentifierStatus.txt:{number}: unknown status {fields[1]}")
        self.prototype = {}
        for number, fields in data_lines(path("security/confusables.txt")):
            source = fields[0].split()
            if len(source) != 1 or len(fields) < 3:
                raise GeneratorError(f"confusables.txt:{number}: not one source code point")
            cp = int(source[0], 16)
            if cp in self.prototype:
                raise GeneratorError(f"confusables.txt:{number}: {u(cp)} listed twice")
            self.prototype[cp] = tuple(int(c, 16) for c in fields[1].split())

    def _read_scripts(self, path):
        """Numbers the scripts (SCRIPT_ORDER) and gives every code point its
        Script_Extensions set as a tuple of script numbers."""
        short_of, long_of = {}, {}
        for _, fields in data_lines(path("PropertyValueAliases.txt")):
            if fields[0] == "sc":
                for alias in fields[1:]:
                    short_of[alias] = fields[1]
                long_of[fields[1]] = fields[2]
        fixed = list(SCRIPT_ORDER)
        missing = [name for name in fixed if name not in short_of]
        if missing:
            raise GeneratorError(f"PropertyValueAliases.txt names no script {', '.join(missing)}")
        fixed_short = [short_of[name] for name in fixed] + [short for short, _ in PSEUDO_SCRIPTS]
        rest = sorted(short for short in long_of if short not in fixed_short)
        self.script_short_names = fixed_short + rest
        if len(self.script_short_names) > MAX_SCRIPTS:
            raise GeneratorError(f"{len(self.script_short_names)} scripts exceed the "
                                 f"{MAX_SCRIPTS} bits of a script set")
        number_of = {short: n for n, short in enumerate(self.script_short_names)}

        def number(name, where):
            short = short_of.get(name)
            if short is None:
                raise GeneratorError(f"{where}: script {name} is not in PropertyValueAliases.txt")
            return number_of[short]

        unknown = number("Unknown", "PropertyValueAliases.txt")
        self.script_extensions = [(unknown,)] * CODE_POINTS
        for line, fields in data_lines(path("Scripts.txt")):
            script = (number(fields[1], f"Scripts.txt:{line}"),)
            for cp in code_point_range(fields[0]):
                self.script_extensions[cp] = script
        for line, fields in data_lines(path("ScriptExtensions.txt")):
            scripts = tuple(sorted({number(name, f"ScriptExtensions.txt:{line}")
                                    for name in fields[1].split()}))
            for cp in code_point_range(fields[0]):
                self.script_extensions[cp] = scripts

    def security(self, cp):
        """The (script set, flags, digit) triple of a security record."""
        flags = 0
        if cp in self.allowed:
            flags |= SECURITY_FLAG["allowed"]
        if self.nonspacing[cp]:
            flags |= SECURITY_FLAG["nonspacing_mark"]
        if cp in self.default_ignorable:
            flags |= SECURITY_FLAG["default_ignorable"]
        if cp in self.decomposition or HANGUL_FIRST <= cp <= HANGUL_LAST:
            flags |= SECURITY_FLAG["decomposes"]
        if self._skeleton_is_ascii_word(cp):
            flags |= SECURITY_FLAG["ascii_word_skeleton"]
        prototype = self.prototype.get(cp, ())
        if cp >= 0x80 and (cp in PUNCTUATION_LOOKALIKES
                           or (len(prototype) == 1 and prototype[0] in URL_PUNCTUATION
                               and self.category.get(cp) not in PUNCTUATION_LOOKALIKE_EXCLUDED)):
            flags |= SECURITY_FLAG["reads_as_punctuation"]
        if cp >= 0x80 and self.digit[cp] == 0 and (
                cp in DIGIT_LOOKALIKES
                or (len(prototype) == 1 and 0x30 <= prototype[0] <= 0x39)):
            flags |= SECURITY_FLAG["reads_as_digit"]
        common_or_inherited = (SCRIPT_ORDER.index("Common"), SCRIPT_ORDER.index("Inherited"))
        if self.nonspacing[cp] and not set(self.script_extensions[cp]) & set(common_or_inherited):
            flags |= SECURITY_FLAG["script_bound_mark"]
        return self.script_extensions[cp], flags, self.digit[cp]

    def _skeleton_is_ascii_word(self, cp):
        """Whether cp's skeleton is only ASCII letters, digits and '-' (or
        nothing): each piece of its NFD ignorable, or replaced by a prototype
        that decomposes to those."""
        def ascii_word(c):
            return c < 0x80 and (chr(c).isalnum() or c == 0x2D)
        for piece in self._hangul_or_full_decomposition(cp):
            if piece in self.default_ignorable:
                continue
            for c in self.prototype.get(piece, (piece,)):
                if not all(ascii_word(d) for d in self._hangul_or_full_decomposition(c)):
                    return False
        return True

    def _hangul_or_full_decomposition(self, cp):
        if HANGUL_FIRST <= cp <= HANGUL_LAST:
            return (0x1100,)  # a jamo: what matters is that it is not ASCII
        return self.full_decomposition(cp)

    def _idna_flags(self, status, cp, mapping):
        written = ()
        if status in IDNA_WRITES_ITSELF:
            written += (cp,)
        if status in IDNA_WRITES_MAPPING:
            written += mapping
        rtl = (BIDI_CLASS.index("R"), BIDI_CLASS.index("AL"), BIDI_CLASS.index("AN"))
        flags = IDNA_FLAG["std3_status"] if status in IDNA_STD3_STATUSES else 0
        for c in written:
            if self.quick_check[c] != QUICK_CHECK["Y"] or self.combining_class[c] != 0:
                flags |= IDNA_FLAG["nfc_check"]
            if self.bidi[c] in rtl:
                flags |= IDNA_FLAG["right_to_left"]
            if self.is_mark[c]:
                flags |= IDNA_FLAG["combining_mark"]
            if c in (0x200C, 0x200D):
                flags |= IDNA_FLAG["joiner"]
        return flags

    def _read_unicode_data(self, path):
        range_start = None
        for number, fields in data_lines(path):
            cp = int(fields[0], 16)
            name = fields[1]
            if name.endswith(", First>"):
                range_start = cp
                continue
            code_points = [cp]
            if name.endswith(", Last>"):
                if range_start is None:
                    raise GeneratorError(f"UnicodeData.txt:{number}: Last line without First")
                code_points = range(range_start, cp + 1)
                range_start = None
            ccc = int(fields[3])
            mark = fields[2] in ("Mn", "Mc", "Me")
            nonspacing = fields[2] in ("Mn", "Me")
            bidi = BIDI_CLASS.index(fields[4])
            digit = 0
            if fields[2] == "Nd":
                if not fields[6].isdigit():
                    raise GeneratorError(f"UnicodeData.txt:{number}: Nd without a digit value")
                digit = int(fields[6]) + 1
            for c in code_points:
                self.combining_class[c] = ccc
                self.is_mark[c] = mark
                self.nonspacing[c] = nonspacing
                self.bidi[c] = bidi
                self.digit[c] = digit
                self.category[c] = fields[2]
            canonical = fields[5] and not fields[5].startswith("<")
            if canonical:
                self.decomposition[cp] = tuple(int(c, 16) for c in fields[5].split())
            letter = LATIN_LETTER_NAME.match(name)
            if letter is not None and cp >= 0x80 and not canonical:
                self.latin_letter_base[cp] = letter.group(3).lower()

    def full_decomposition(self, cp):
        mapping = self.decomposition.get(cp)
        if mapping is None:
            return (cp,)
        return tuple(c for part in mapping for c in self.full_decomposition(part))


# --------------------------------------------------------------------------
# Packing

class TwoStage:
    """A two-stage table: bounds, shift, stage 1 and the distinct blocks."""

    def __init__(self, values, default, stage2_bytes, stage2_max):
        differing = [cp for cp, value in enumerate(values) if value != default]
        if not differing:
            raise GeneratorError("a table holds only its default")
        if max(values) > stage2_max:
            raise GeneratorError(f"a stage-2 value exceeds {stage2_max}")
        self.lo, hi = differing[0], differing[-1]
        self.stage2_bytes = stage2_bytes
        best = None
        # A strict comparison keeps the smaller shift on a tie.
        for shift in SHIFT_CANDIDATES:
            packed = self._pack(values, hi, shift)
            if best is None or packed[0] < best[0]:
                best = packed
        self.size, self.shift, self.hi, self.stage1, self.stage2, self.stage1_bytes = best

    def _pack(self, values, hi, shift):
        block_size = 1 << shift
        hi |= block_size - 1
        numbers, stage1, stage2 = {}, [], []
        for start in range(0, hi + 1, block_size):
            block = tuple(values[start:start + block_size])
            number = numbers.get(block)
            if number is None:
                number = numbers[block] = len(numbers)
                stage2.extend(block)
            stage1.append(number)
        stage1_bytes = 1 if len(numbers) <= 256 else 2
        if len(numbers) > U16_MAX + 1:
            raise GeneratorError("more blocks than a 16-bit stage 1 can number")
        size = len(stage1) * stage1_bytes + len(stage2) * self.stage2_bytes
        return size, shift, hi, stage1, stage2, stage1_bytes

    @property
    def blocks(self):
        return len(self.stage2) >> self.shift


def merge_ranges(values, skip):
    """Maximal runs of equal value as (start, end, value), leaving out `skip`."""
    ranges = []
    for cp, value in enumerate(values):
        if value == skip:
            continue
        if ranges and ranges[-1][1] == cp - 1 and ranges[-1][2] == value:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp, value])
    return ranges


def check_records(what, records):
    if len(records) > U16_MAX:
        raise GeneratorError(f"{what}: {len(records)} records do not fit 16-bit record numbers")
    for offset, count in records:
        if offset > U16_MAX or count > U8_MAX:
            raise GeneratorError(f"{what}: offset {offset} or count {count} out of range")


class Tables:
    """Every table of one version, packed."""

    def __init__(self, data):
        self.combining_class = TwoStage(data.combining_class, 0, 1, U8_MAX)
        self.quick_check = TwoStage(data.quick_check, QUICK_CHECK["Y"], 1, U8_MAX)
        self.bidi = TwoStage(data.bidi, BIDI_CLASS.index("L"), 1, U8_MAX)
        self.marks = [(start, end) for start, end, _ in merge_ranges(data.is_mark, False)]
        self.joining = merge_ranges(data.joining, JOINING_VALUE["Non_Joining"])
        self._pack_decompositions(data)
        self._pack_compositions(data)
        self._pack_idna(data)
        self._pack_security(data)
        self._pack_prototypes(data)
        self._pack_latin_letters(data)

    def _pack_decompositions(self, data):
        numbers = [0] * CODE_POINTS
        self.decomposition_records, self.decomposition_payload = [], []
        for cp in sorted(data.decomposition):
            if HANGUL_FIRST <= cp <= HANGUL_LAST:
                continue
            full = data.full_decomposition(cp)
            self.decomposition_records.append((len(self.decomposition_payload), len(full)))
            self.decomposition_payload.extend(full)
            numbers[cp] = len(self.decomposition_records)
        check_records("decomposition", self.decomposition_records)
        self.decomposition = TwoStage(numbers, 0, 2, U16_MAX)

    def _pack_compositions(self, data):
        pairs_of = {}
        for cp, mapping in data.decomposition.items():
            if (len(mapping) == 2 and cp not in data.composition_excluded
                    and not HANGUL_FIRST <= cp <= HANGUL_LAST):
                pairs_of.setdefault(mapping[0], []).append((mapping[1], cp))
        numbers = [0] * CODE_POINTS
        self.composition_records, self.composition_pairs = [], []
        for first in sorted(pairs_of):
            pairs = sorted(pairs_of[first])
            self.composition_records.append((len(self.composition_pairs), len(pairs)))
            self.composition_pairs.extend(pairs)
            numbers[first] = len(self.composition_records)
        check_records("composition", self.composition_records)
        seconds = [second for second, _ in self.composition_pairs]
        self.second_lo, self.second_hi = min(seconds), max(seconds)
        self.composition = TwoStage(numbers, 0, 2, U16_MAX)

    def _pack_idna(self, data):
        index_of, indexes = {}, []
        for entry in data.idna:
            index = index_of.get(entry)
            if index is None:
                index = index_of[entry] = len(index_of)
            indexes.append(index)
        self.idna_records, self.idna_payload = [], []
        for status, mapping, flags in index_of:  # dicts keep first-occurrence order
            offset = len(self.idna_payload) if mapping else 0
            self.idna_records.append((offset, status, len(mapping), flags))
            self.idna_payload.extend(mapping)
        if len(self.idna_records) > U16_MAX + 1:
            raise GeneratorError(f"idna: {len(self.idna_records)} records exceed 16-bit indexes")
        check_records("idna", [(offset, length) for offset, _, length, _ in self.idna_records])
        default = index_of[(IDNA_STATUS.index("disallowed"), (), 0)]
        self.idna = TwoStage(indexes, default, 2, U16_MAX)

    def _pack_security(self, data):
        self.script_short_names = data.script_short_names
        set_of, record_of, indexes = {}, {}, []
        for cp in range(CODE_POINTS):
            scripts, flags, digit = data.security(cp)
            set_index = set_of.setdefault(scripts, len(set_of))
            entry = (set_index, flags, digit)
            indexes.append(record_of.setdefault(entry, len(record_of)))
        if len(set_of) > U16_MAX + 1 or len(record_of) > U16_MAX + 1:
            raise GeneratorError(f"security: {len(set_of)} script sets or {len(record_of)} "
                                 "records exceed 16-bit indexes")
        self.script_sets = []
        for scripts in set_of:  # first-occurrence order
            words = [0] * SCRIPT_SET_WORDS
            for script in scripts:
                words[script >> 6] |= 1 << (script & 63)
            self.script_sets.append(words)
        self.security_records = list(record_of)
        # The record of the last code point (unassigned, private use or a
        # noncharacter) is what every value above the table gets.
        self.security_default = indexes[-1]
        self.security = TwoStage(indexes, self.security_default, 2, U16_MAX)

    def _pack_prototypes(self, data):
        numbers = [0] * CODE_POINTS
        self.prototype_records, self.prototype_payload = [], []
        for cp in sorted(data.prototype):
            prototype = data.prototype[cp]
            self.prototype_records.append((len(self.prototype_payload), len(prototype)))
            self.prototype_payload.extend(prototype)
            numbers[cp] = len(self.prototype_records)
        check_records("confusable_prototype", self.prototype_records)
        self.prototype = TwoStage(numbers, 0, 2, U16_MAX)

    def _pack_latin_letters(self, data):
        if not data.latin_letter_base:
            raise GeneratorError("UnicodeData.txt names no Latin letter with a hook or a stroke")
        self.latin_letters = sorted(data.latin_letter_base.items())


# --------------------------------------------------------------------------
# Writing the unit

def u(cp):
    return f"U+{cp:04X}"


def hexa(cp):
    return f"0x{cp:04X}u"


def wrap(items, indent="    ", width=100):
    lines, line = [], indent
    for item in items:
        piece = item + ","
        if len(line) + len(piece) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = indent
        line += piece + " "
    if line.strip():
        lines.append(line.rstrip())
    return "\n".join(lines)


def c_type(width_bytes):
    return "std::uint8_t" if width_bytes == 1 else "std::uint16_t"


def outside(variable, lo, hi):
    """The one-comparison test that variable lies outside lo .. hi."""
    if lo == 0:
        return f"{variable} > {hexa(hi)}"
    return f"{variable} - {hexa(lo)} > {hexa(hi)} - {hexa(lo)}"


def array(c_type_name, name, values, items):
    """The definition of one table array; the header declares it extern."""
    return (f"const {c_type_name} {name}[{len(values)}] = {{\n"
            f"{wrap(items)}\n}};\n")


def array_declaration(c_type_name, name, values, items=None):
    return f"extern const {c_type_name} {name}[{len(values)}];\n"


def two_stage_arrays(name, table, render_array):
    return (render_array(c_type(table.stage1_bytes), f"{name}_stage1", table.stage1,
                         (str(v) for v in table.stage1))
            + render_array(c_type(table.stage2_bytes), f"{name}_stage2", table.stage2,
                           (str(v) for v in table.stage2)))


def two_stage_summary(table):
    return (f"two-stage, {u(table.lo)}..{u(table.hi)}, shift {table.shift}, "
            f"{len(table.stage1)} x {8 * table.stage1_bytes}-bit stage 1, "
            f"{table.blocks} blocks of {8 * table.stage2_bytes}-bit")


def table_arrays(t, render_array):
    """Every table array of one version, in one order for the header and the unit."""
    joining_names = {value: name for name, value in JOINING_VALUE.items()}
    out = [two_stage_arrays("combining_class", t.combining_class, render_array),
           render_array("MarkRange", "mark_ranges", t.marks,
                        (f"{{{hexa(s)}, {hexa(e)}}}" for s, e in t.marks)),
           two_stage_arrays("decomposition", t.decomposition, render_array),
           render_array("DecompositionRecord", "decomposition_records",
                        t.decomposition_records,
                        (f"{{{o}, {n}}}" for o, n in t.decomposition_records)),
           render_array("std::uint32_t", "decomposition_payload", t.decomposition_payload,
                        (hexa(cp) for cp in t.decomposition_payload)),
           two_stage_arrays("composition", t.composition, render_array),
           render_array("CompositionRecord", "composition_records", t.composition_records,
                        (f"{{{o}, {n}}}" for o, n in t.composition_records)),
           render_array("CompositionPair", "composition_pairs", t.composition_pairs,
                        (f"{{{hexa(s)}, {hexa(c)}}}" for s, c in t.composition_pairs)),
           two_stage_arrays("quick_check", t.quick_check, render_array),
           two_stage_arrays("idna", t.idna, render_array),
           render_array("IdnaRecord", "idna_records", t.idna_records,
                        (f"{{{o}, IdnaStatus::{IDNA_STATUS[s]}, {n}, {f}}}"
                         for o, s, n, f in t.idna_records)),
           render_array("std::uint32_t", "idna_payload", t.idna_payload,
                        (hexa(cp) for cp in t.idna_payload)),
           two_stage_arrays("bidi", t.bidi, render_array),
           render_array("JoiningRange", "joining_ranges", t.joining,
                        (f"{{{hexa(s)}, {hexa(e)}, JoiningType::{joining_names[v]}}}"
                         for s, e, v in t.joining)),
           two_stage_arrays("security", t.security, render_array),
           render_array("SecurityRecord", "security_records", t.security_records,
                        (f"{{{n}, {f}, {d}}}" for n, f, d in t.security_records)),
           render_array("ScriptSet", "script_sets", t.script_sets,
                        ("{{" + ", ".join(f"0x{w:016X}ull" for w in words) + "}}"
                         for words in t.script_sets)),
           two_stage_arrays("prototype", t.prototype, render_array),
           render_array("PrototypeRecord", "prototype_records", t.prototype_records,
                        (f"{{{o}, {n}}}" for o, n in t.prototype_records)),
           render_array("std::uint32_t", "prototype_payload", t.prototype_payload,
                        (hexa(cp) for cp in t.prototype_payload)),
           render_array("std::uint32_t", "latin_letters", t.latin_letters,
                        (f"latin_letter({hexa(cp)}, '{letter}')"
                         for cp, letter in t.latin_letters))]
    return out


def banner(what, version, t):
    """The opening comment of both generated files, with the size of every table."""
    dec, com, idna = t.decomposition, t.composition, t.idna
    sizes = [
        ("combining_class", t.combining_class.size, two_stage_summary(t.combining_class)),
        ("is_combining_mark", len(t.marks) * MARK_RANGE_BYTES,
         f"{len(t.marks)} ranges, {u(t.marks[0][0])}..{u(t.marks[-1][1])}"),
        ("canonical_decomposition",
         dec.size + len(t.decomposition_records) * DECOMPOSITION_RECORD_BYTES
         + len(t.decomposition_payload) * 4,
         f"{two_stage_summary(dec)}\n{len(t.decomposition_records)} records, "
         f"{len(t.decomposition_payload)} code points"),
        ("canonical_compose",
         com.size + len(t.composition_records) * COMPOSITION_RECORD_BYTES
         + len(t.composition_pairs) * COMPOSITION_PAIR_BYTES,
         f"{two_stage_summary(com)}\n{len(t.composition_records)} records, "
         f"{len(t.composition_pairs)} pairs"),
        ("nfc_quick_check", t.quick_check.size, two_stage_summary(t.quick_check)),
        ("idna_lookup",
         idna.size + len(t.idna_records) * IDNA_RECORD_BYTES + len(t.idna_payload) * 4,
         f"{two_stage_summary(idna)}\n{len(t.idna_records)} records, "
         f"{len(t.idna_payload)} code points"),
        ("bidi_class", t.bidi.size, two_stage_summary(t.bidi)),
        ("joining_type", len(t.joining) * JOINING_RANGE_BYTES,
         f"{len(t.joining)} ranges, {u(t.joining[0][0])}..{u(t.joining[-1][1])}"),
        ("security",
         t.security.size + len(t.security_records) * SECURITY_RECORD_BYTES,
         f"{two_stage_summary(t.security)}\n{len(t.security_records)} records"),
        ("script_set", len(t.script_sets) * SCRIPT_SET_BYTES,
         f"{len(t.script_sets)} sets of {len(t.script_short_names)} scripts"),
        ("confusable_prototype",
         t.prototype.size + len(t.prototype_records) * PROTOTYPE_RECORD_BYTES
         + len(t.prototype_payload) * 4,
         f"{two_stage_summary(t.prototype)}\n{len(t.prototype_records)} records, "
         f"{len(t.prototype_payload)} code points"),
        ("latin_letter_base", len(t.latin_letters) * LATIN_LETTER_BYTES,
         f"{len(t.latin_letters)} code points, "
         f"{u(t.latin_letters[0][0])}..{u(t.latin_letters[-1][0])}"),
    ]
    total = sum(size for _, size, _ in sizes)
    indent = "\n//       "
    rows = "\n".join(f"//   {name:<24}{size:>8,}{indent}" + summary.replace("\n", indent)
                     for name, size, summary in sizes)
    text = f"""\
// Generated by tools/unicode_tables/generate.py from the Unicode {version} data
// files UnicodeData.txt, DerivedNormalizationProps.txt, PropList.txt,
// DerivedCoreProperties.txt, extracted/DerivedJoiningType.txt,
// IdnaMappingTable.txt, Scripts.txt, ScriptExtensions.txt,
// PropertyValueAliases.txt, security/IdentifierStatus.txt and
// security/confusables.txt. DO NOT EDIT: regenerate as
// tools/unicode_tables/README.md says.
//
{what}
//
// The data is derived from the Unicode Character Database, the IDNA mapping
// table of UTS #46 and the security data of UTS #39, (c) Unicode, Inc., used
// under the Unicode License (https://www.unicode.org/terms_of_use.html).
//
// Tables, in bytes of read-only data:
{rows}
//   {"total":<24}{total:>8,}
"""
    return text, total


def render_header(version, namespace, name, t):
    dec, com, idna = t.decomposition, t.composition, t.idna
    ccc, qc, bidi = t.combining_class, t.quick_check, t.bidi
    sec, proto = t.security, t.prototype
    what = (f"// The inline lookups of ravelin::{namespace}, over the tables that {name}.cpp\n"
            f"// defines. Part of unicode/tables.hpp, which includes it: include that instead.")
    text, _ = banner(what, version, t)
    out = [text]
    out.append(f"""\
#pragma once

#include <cstdint>

#include "unicode/table_layout.hpp"

namespace ravelin {{
namespace {namespace} {{
namespace table_data {{

using table_layout::CompositionPair;
using table_layout::CompositionRecord;
using table_layout::DecompositionRecord;
using table_layout::IdnaRecord;
using table_layout::JoiningRange;
using table_layout::latin_letter;
using table_layout::MarkRange;
using table_layout::PrototypeRecord;

""")
    out.extend(table_arrays(t, array_declaration))
    out.append(f"""
}}  // namespace table_data

// The bodies of the lookups declared in unicode/tables.hpp, here so that the
// callers' loops can inline them; the out-of-line versions call these.
namespace inline_lookups {{

inline std::uint8_t combining_class(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", ccc.lo, ccc.hi)}) return 0;
  return table_layout::two_stage<{ccc.shift}>(combining_class_stage1, combining_class_stage2, cp);
}}

inline bool is_combining_mark(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", t.marks[0][0], t.marks[-1][1])}) return false;
  return table_layout::find_range(mark_ranges, {len(t.marks)}, cp) != nullptr;
}}

inline const std::uint32_t* canonical_decomposition(std::uint32_t cp,
                                                    std::uint32_t& length) noexcept {{
  using namespace table_data;
  length = 0;
  if ({outside("cp", dec.lo, dec.hi)}) return nullptr;
  const std::uint16_t number =
      table_layout::two_stage<{dec.shift}>(decomposition_stage1, decomposition_stage2, cp);
  if (number == 0) return nullptr;
  const DecompositionRecord& record = decomposition_records[number - 1];
  length = record.length;
  return &decomposition_payload[record.offset];
}}

inline std::uint32_t canonical_compose(std::uint32_t first, std::uint32_t second) noexcept {{
  using namespace table_data;
  if ({outside("second", t.second_lo, t.second_hi)}) return 0;
  if ({outside("first", com.lo, com.hi)}) return 0;
  const std::uint16_t number =
      table_layout::two_stage<{com.shift}>(composition_stage1, composition_stage2, first);
  if (number == 0) return 0;
  const CompositionRecord& record = composition_records[number - 1];
  const CompositionPair* pair = &composition_pairs[record.offset];
  for (const CompositionPair* const end = pair + record.count; pair != end; ++pair) {{
    if (second == pair->second) return pair->composite;
    if (second < pair->second) break;
  }}
  return 0;
}}

inline QuickCheck nfc_quick_check(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", qc.lo, qc.hi)}) return QuickCheck::Yes;
  return static_cast<QuickCheck>(
      table_layout::two_stage<{qc.shift}>(quick_check_stage1, quick_check_stage2, cp));
}}

inline IdnaStatus idna_lookup(std::uint32_t cp, const std::uint32_t*& mapping,
                              std::uint32_t& length, std::uint8_t& flags) noexcept {{
  using namespace table_data;
  if ({outside("cp", idna.lo, idna.hi)}) {{
    mapping = nullptr;
    length = 0;
    flags = 0;
    return IdnaStatus::disallowed;
  }}
  const IdnaRecord& record =
      idna_records[table_layout::two_stage<{idna.shift}>(idna_stage1, idna_stage2, cp)];
  length = record.length;
  mapping = record.length != 0 ? &idna_payload[record.offset] : nullptr;
  flags = record.flags;
  return record.status;
}}

inline IdnaStatus idna_lookup(std::uint32_t cp, const std::uint32_t*& mapping,
                              std::uint32_t& length) noexcept {{
  std::uint8_t flags;
  return idna_lookup(cp, mapping, length, flags);
}}

inline BidiClass bidi_class(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", bidi.lo, bidi.hi)}) return BidiClass::L;
  return static_cast<BidiClass>(table_layout::two_stage<{bidi.shift}>(bidi_stage1, bidi_stage2, cp));
}}

inline JoiningType joining_type(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", t.joining[0][0], t.joining[-1][1])}) return JoiningType::Non_Joining;
  const JoiningRange* range = table_layout::find_range(joining_ranges, {len(t.joining)}, cp);
  return range != nullptr ? range->type : JoiningType::Non_Joining;
}}

inline SecurityRecord security(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", sec.lo, sec.hi)}) return security_records[{t.security_default}];
  return security_records[table_layout::two_stage<{sec.shift}>(security_stage1, security_stage2, cp)];
}}

// index is a record's script_set: in range by construction.
inline const ScriptSet& script_set(std::uint16_t index) noexcept {{
  return table_data::script_sets[index];
}}

inline const std::uint32_t* confusable_prototype(std::uint32_t cp,
                                                 std::uint32_t& length) noexcept {{
  using namespace table_data;
  length = 0;
  if ({outside("cp", proto.lo, proto.hi)}) return nullptr;
  const std::uint16_t number =
      table_layout::two_stage<{proto.shift}>(prototype_stage1, prototype_stage2, cp);
  if (number == 0) return nullptr;
  const PrototypeRecord& record = prototype_records[number - 1];
  length = record.length;
  return &prototype_payload[record.offset];
}}

inline char latin_letter_base(std::uint32_t cp) noexcept {{
  using namespace table_data;
  if ({outside("cp", t.latin_letters[0][0], t.latin_letters[-1][0])}) return 0;
  return table_layout::find_latin_letter(latin_letters, {len(t.latin_letters)}, cp);
}}

}}  // namespace inline_lookups
}}  // namespace {namespace}
}}  // namespace ravelin
""")
    return "".join(out)


def render_unit(version, namespace, name, t):
    what = (f"// The tables of ravelin::{namespace} and its out-of-line lookups; {name}.hpp\n"
            f"// declares the tables and holds the lookups' bodies.")
    text, total = banner(what, version, t)
    out = [text]
    out.append(f"""\
#include <cstdint>

#include "unicode/table_layout.hpp"
#include "unicode/tables.hpp"

namespace ravelin {{
namespace {namespace} {{
namespace table_data {{

""")
    out.append("\n".join(table_arrays(t, array)))
    out.append(f"""
}}  // namespace table_data

const char UNICODE_VERSION[] = "{version}";

std::uint8_t combining_class(std::uint32_t cp) noexcept {{
  return inline_lookups::combining_class(cp);
}}

bool is_combining_mark(std::uint32_t cp) noexcept {{
  return inline_lookups::is_combining_mark(cp);
}}

const std::uint32_t* canonical_decomposition(std::uint32_t cp, std::uint32_t& length) noexcept {{
  return inline_lookups::canonical_decomposition(cp, length);
}}

std::uint32_t canonical_compose(std::uint32_t first, std::uint32_t second) noexcept {{
  return inline_lookups::canonical_compose(first, second);
}}

QuickCheck nfc_quick_check(std::uint32_t cp) noexcept {{
  return inline_lookups::nfc_quick_check(cp);
}}

IdnaStatus idna_lookup(std::uint32_t cp, const std::uint32_t*& mapping,
                       std::uint32_t& length) noexcept {{
  return inline_lookups::idna_lookup(cp, mapping, length);
}}

BidiClass bidi_class(std::uint32_t cp) noexcept {{
  return inline_lookups::bidi_class(cp);
}}

JoiningType joining_type(std::uint32_t cp) noexcept {{
  return inline_lookups::joining_type(cp);
}}

SecurityRecord security(std::uint32_t cp) noexcept {{
  return inline_lookups::security(cp);
}}

const ScriptSet& script_set(std::uint16_t index) noexcept {{
  return inline_lookups::script_set(index);
}}

const std::uint32_t* confusable_prototype(std::uint32_t cp, std::uint32_t& length) noexcept {{
  return inline_lookups::confusable_prototype(cp, length);
}}

char latin_letter_base(std::uint32_t cp) noexcept {{
  return inline_lookups::latin_letter_base(cp);
}}

}}  // namespace {namespace}
}}  // namespace ravelin
""")
    return "".join(out), total


def unit_name(version):
    return "unicode_" + version.replace(".", "_")


def enumerator(version):
    return "v" + version.replace(".", "_")


def render_version_list():
    """The registry's list as an X-macro: every place that names each version
    (the enumeration, the registry, instantiations, dispatch) expands it."""
    rows = [f'X({namespace}, {enumerator(version)}, "{version}")'
            for version, namespace in VERSIONS]
    width = max(len(row) for row in rows) + 2
    lines = [f"  {row:<{width}}\\" for row in rows[:-1]] + [f"  {rows[-1]}"]
    default = enumerator(VERSIONS[-1][0])
    body = "\n".join(lines)
    return f"""// Generated by tools/unicode_tables/generate.py from its list of versions.
// DO NOT EDIT: regenerate as tools/unicode_tables/README.md says.
//
// The built-in Unicode versions, oldest first. X(namespace, enumerator, text)
// is expanded once per version wherever code names each version; the newest
// is the default.
#pragma once

#define RAVELIN_UNICODE_VERSIONS(X) \\
{body}

#define RAVELIN_DEFAULT_UNICODE_VERSION {default}
"""


def render_table_headers():
    includes = "\n".join(f'#include "unicode/generated/{unit_name(version)}.hpp"'
                          for version, _ in VERSIONS)
    return f"""// Generated by tools/unicode_tables/generate.py from its list of versions.
// DO NOT EDIT: regenerate as tools/unicode_tables/README.md says.
//
// Every version's table header. Part of unicode/tables.hpp, which includes it
// after the enumerations they use: include that instead.
#pragma once

{includes}
"""


MAKEVARS_BEGIN = "# Generated by tools/unicode_tables/generate.py: the version units.\n"
MAKEVARS_END = "# End of the generated list.\n"


def render_makevars(text):
    """text with its generated block replaced by the current version units."""
    begin = text.find(MAKEVARS_BEGIN)
    end = text.find(MAKEVARS_END)
    if begin < 0 or end < begin:
        raise GeneratorError("src/Makevars has no generated block to replace")
    objects = " \\\n".join(f"\tunicode/generated/{unit_name(version)}.o"
                            for version, _ in VERSIONS)
    return text[:begin] + MAKEVARS_BEGIN + "UNICODE_OBJECTS = \\\n" + objects + "\n" + text[end:]


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.join(here, "..", "..")
    parser.add_argument("--data", default=os.path.join(root, "..", "shared", "unicode"),
                        help="folder with one subfolder of data files per version "
                             "(default: ../shared/unicode beside the repository)")
    parser.add_argument("--out", default=os.path.join(root, "src", "unicode", "generated"),
                        help="folder to write the units and headers to (default: src/unicode/generated)")
    parser.add_argument("--makevars", default=None,
                        help="also rewrite the list of version units in this src/Makevars")
    args = parser.parse_args(argv)
    try:
        for version, namespace in VERSIONS:
            tables = Tables(UnicodeData(os.path.join(args.data, version), version))
            name = unit_name(version)
            unit, total = render_unit(version, namespace, name, tables)
            header = render_header(version, namespace, name, tables)
            for text, suffix in ((unit, ".cpp"), (header, ".hpp")):
                write(os.path.join(args.out, name + suffix), text)
            print(f"{name}.cpp, {name}.hpp: {total:,} bytes")
        write(os.path.join(args.out, "version_list.hpp"), render_version_list())
        write(os.path.join(args.out, "version_tables.hpp"), render_table_headers())
        if args.makevars is not None:
            with open(args.makevars, encoding="utf-8") as f:
                makevars = f.read()
            write(args.makevars, render_makevars(makevars))
    except (GeneratorError, OSError) as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
