#!/usr/bin/env python3
"""Every text the game looks up must be in every string table, with the same printf conversions.

  check_strings.py keys SOURCE_ROOT            lists the keys the code looks up, one a line
  check_strings.py check SOURCE_ROOT           checks assets/strings/*.plist against them
  check_strings.py --self-test                 the check's own cases

Keys are found where the code hands an English text to the table: literal arguments of the lookup calls
and of the helpers that look their argument up, plus the tables whose entries reach a lookup (the mode
catalogue's names and sub-mode labels, the sound labels, the result screen's buttons). A new helper or
table that feeds the lookup belongs in KEY_SOURCES.
"""
import plistlib
import re
import sys
import tempfile
from pathlib import Path

LANGUAGES = "en cns cnt fr it de es nl ru ko jp hu pt ar vi th id tr".split()
STRING = r'"((?:[^"\\]|\\.)*)"'

# (file glob under Classes/, regex whose first group spans the text holding the keys as literals)
KEY_SOURCES = [
    ("**/*.cpp", r'(?:\btr|\blocalized|localizedStringForKey)\(\s*((?:' + STRING + r'\s*)+)\)'),
    ("**/*.cpp", r'\b(?:makeButton|makeBarItem)\(\s*(' + STRING + r')'),
    # a call, not a log line that names the function ("showDialog() - ...")
    ("**/*.cpp", r'\bshowDialog\((?!\))([^;{]*)\);'),
    ("SettingLayer.cpp", r'kSoundLabels\[[^\]]*\]\s*=\s*\{([^}]*)\}'),
    ("GameOver.cpp", r'\{\s*(' + STRING + r')\s*,\s*&GameOver::'),
]
# Catalogue rows: {kModeX, "Name", "Class", {"sub", ...}, ...}
CATALOGUE_ROW = re.compile(r'\{\s*kMode\w+\s*,\s*' + STRING + r'\s*,\s*' + STRING + r'\s*,\s*\{([^}]*)\}')


def unescape(literal):
    return literal.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def literals(text):
    return [unescape(m.group(1)) for m in re.finditer(STRING, text)]


def code_keys(root):
    classes = Path(root) / "Classes"
    keys = set()
    for pattern, regex in KEY_SOURCES:
        for path in sorted(classes.glob(pattern)):
            for match in re.finditer(regex, path.read_text(encoding="utf-8")):
                keys.update(literals(match.group(1)))
    for path in sorted(classes.glob("**/GameMode.cpp")):
        for match in CATALOGUE_ROW.finditer(path.read_text(encoding="utf-8")):
            keys.add(unescape(match.group(1)))
            keys.update(literals(match.group(3)))
    keys.discard("")
    return keys


def conversions(text):
    """The conversion characters of every '%' directive, in order (the game's run-time rule)."""
    out = []
    i = 0
    while i < len(text):
        if text[i] == "%":
            j = i + 1
            while j < len(text) and text[j] in "-+ #0123456789.*hlLqjzt'":
                j += 1
            if j >= len(text):
                out.append("?")
                break
            if text[j] != "%":
                out.append(text[j])
            i = j
        i += 1
    return out


def check(keys, folder):
    problems = []
    for language in LANGUAGES:
        path = Path(folder) / f"{language}.plist"
        try:
            table = plistlib.loads(path.read_bytes())
        except (OSError, plistlib.InvalidFileException, ValueError) as error:
            problems.append(f"{path.name}: unreadable ({error})")
            continue
        for key in sorted(keys):
            if not isinstance(table.get(key), str):
                problems.append(f"{path.name}: no text for {key!r}")
        for key, text in sorted(table.items()):
            if isinstance(text, str) and conversions(key) != conversions(text):
                problems.append(f"{path.name}: {key!r} -> {text!r}: format specifiers differ")
    return problems


def self_test():
    source = """
        x = tr("Start"); y = tr(kName); m->localizedStringForKey("Time Out");
        makeBarItem("BACK", 0, w); showDialog(kTag, "Oops",
        "", "No"); constexpr const char* kSoundLabels[2] = {"Sound: OFF", "Sound: Piano"};
        {kModeClassic,   "Classic",   "GameClassic",   {"25", "NORMAL"}, 1000},
    """
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        (Path(tmp) / "Classes").mkdir()
        (Path(tmp) / "Classes" / "SettingLayer.cpp").write_text(source)
        (Path(tmp) / "Classes" / "GameMode.cpp").write_text(source)
        keys = code_keys(tmp)
        expected = {"Oops", "No", "Start", "Time Out", "BACK", "Sound: OFF", "Sound: Piano", "Classic", "25", "NORMAL"}
        if keys != expected:
            print(f"self-test: keys {sorted(keys)} != {sorted(expected)}")
            ok = False
        full = {k: k for k in expected} | {"LEVEL %d": "NIVEAU %d"}
        cases = [
            ("complete", {}, 0),
            ("missing key", {"Start": None}, 1),
            ("not a text", {"Start": 3}, 1),
            ("other specifier", {"LEVEL %d": "NIVEAU %s"}, 1),
            ("lost specifier", {"LEVEL %d": "NIVEAU"}, 1),
            ("escaped percent only", {"LEVEL %d": "100%% %d"}, 0),
        ]
        for name, change, wanted in cases:
            table = dict(full)
            for key, value in change.items():
                if value is None:
                    table.pop(key)
                else:
                    table[key] = value
            for language in LANGUAGES:
                (Path(tmp) / f"{language}.plist").write_bytes(plistlib.dumps(table if language == "th" else full))
            got = len(check(keys | {"LEVEL %d"}, tmp))
            if got != wanted:
                print(f"self-test {name}: {got} problems, wanted {wanted}")
                ok = False
    print("self-test passed" if ok else "self-test FAILED")
    return 0 if ok else 1


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 3 or argv[1] not in ("keys", "check"):
        print(__doc__.strip().splitlines()[2])
        return 2
    keys = code_keys(argv[2])
    if argv[1] == "keys":
        print("\n".join(sorted(keys)))
        return 0
    problems = check(keys, Path(argv[2]) / "assets" / "strings")
    for line in problems:
        print(line)
    print(f"{len(keys)} keys, {len(LANGUAGES)} tables: " + ("ok" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
