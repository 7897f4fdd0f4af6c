"""The licence notices of the source files of an unpacked tree, glibc's or GCC's.

Each file's licence is the one that licensecheck reads in its notice, with the exception or
permission that the notice adds, read from its words: licensecheck 3.3.5 loses some exceptions
and misnames others. An exception is SPDX's where its words are the text that SPDX publishes for
it (in spdx_exceptions/, its whitespace aside); GCC's runtime library exception, which a notice
names, has GCC's COPYING.RUNTIME as its text. Any other permission is a LicenseRef, named by the
folder of the first file that words it. Where licensecheck reads no licence in a file that
includes others, as a wrapper does, theirs count.
"""

from __future__ import annotations

import os
import re
import shutil
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import commands
import licences

SPDX_TEXTS = Path(__file__).resolve().parent.parent / "spdx_exceptions"
_PERMISSION = re.compile(
    r"In addition to the permissions in the GNU|As a special exception|Under Section 7 of GPL"
)
_PERMISSION_END = re.compile(r"distributed in the hope|You should have received")
_COMMENT_MARK = re.compile(r"^[ \t]*(/\*|\*|#|;+|@c|--|//)?[ \t]*")
_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*["<]([^">]*\.[cS])[">]')


def flat(text: str) -> str:
    """The words of TEXT, each apart by one space."""
    return " ".join(text.split())


def permission(path: Path) -> str | None:
    """The permission that the notice of the file PATH adds to its licence, as its words stand,
    its paragraphs apart by a blank line; None where it adds none."""
    text, gap, on = "", False, False
    with open(path, encoding="utf-8", errors="surrogateescape") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if _PERMISSION.search(line):
                on = True
            if not on:
                continue
            if _PERMISSION_END.search(line):
                break
            last = "*/" in line
            if last:
                line = line[: line.index("*/")]
            words = _COMMENT_MARK.sub("", line, count=1).rstrip(" \t")
            if not words:
                gap = gap or bool(text)
            else:
                text += ("\n\n" if gap else "" if not text else " ") + words
                gap = False
            if last:
                break
    text = text.rstrip("\n")
    return text or None


def _spdx_patterns() -> dict[str, re.Pattern[str]]:
    """Each of SPDX's exception texts as a pattern of its words: [[one|other]] is a part that SPDX
    lets vary."""
    patterns = {}
    for text in sorted(SPDX_TEXTS.glob("*.txt")):
        words = re.escape(flat(text.read_text(encoding="utf-8")))
        words = re.sub(r"\\\[\\\[(.*?)\\\]\\\]", lambda m: "(" + m.group(1).replace("\\|", "|")
                       + ")", words)
        patterns[text.stem] = re.compile(f"^{words}$")
    return patterns


def licensecheck(root: Path, files: list[str], check: str | None = None) -> dict[str, str]:
    """licensecheck's reading of each of FILES (relative to ROOT) that it reads, without the
    exception that it names (its 3.3.5 names some wrongly), AND between terms. Given several
    files, it reads only those whose names its CHECK pattern matches: by default, no bison
    grammar."""
    if not files:
        return {}
    program = shutil.which("licensecheck")
    if program is None:
        raise SystemExit("A release file's bill of materials reads the licence notice of each "
                         "source file of what its program holds with licensecheck (Debian: "
                         "licensecheck)")
    command = [program, "--shortname-scheme=spdx", "--lines=80"]
    if check is not None:
        command.append(f"--check={check}")
    # Where it reads every file given, the files are read in parts, at most four at once: the
    # builds beside this one, an emulated Wine's among them, keep their share of the cores.
    workers = min(4, os.cpu_count() or 1)
    size = len(files) if check != "." else max(64, -(-len(files) // workers))
    with ThreadPoolExecutor(max_workers=workers) as pool:
        outputs = pool.map(lambda part: commands.run(
            [*command, *part], cwd=root, capture_output=True, check=True, text=True,
            errors="surrogateescape").stdout,
            [files[start:start + size] for start in range(0, len(files), size)])
    readings = {}
    for line in "".join(outputs).splitlines():
        file, _, reading = line.partition(": ")
        reading = re.sub(r" with [^ ]* exception$", "", reading)
        reading = reading.replace(" and/or ", " AND ").replace(" and ", " AND ")
        readings[file] = reading.removeprefix("*No copyright* ")
    return readings


class Permissions:
    """The exceptions and permissions that the trees' notices add, shared by the trees: the text
    of each by its identifier, and the identifier of each text."""

    def __init__(self):
        self.texts: dict[str, str] = {}
        self.id_of_text: dict[str, str] = {}
        # The identifiers of the exceptions whose words, apart by one space, another source
        # than SPDX's texts gives.
        self.known: dict[str, str] = {}


class Tree:
    """An unpacked tree NAME at ROOT, whose files' licences are read as asked."""

    def __init__(self, name: str, root: Path, permissions: Permissions,
                 runtime_exception_text: Path | None = None):
        self.name = name
        self.root = root
        self.texts = permissions.texts
        self._id_of_text = permissions.id_of_text
        self._known = permissions.known
        self.runtime_exception_text = runtime_exception_text
        self._spdx = _spdx_patterns()
        self._read: dict[str, object | None] = {}
        self._includes: dict[str, list[str]] = {}
        self._licence: dict[str, object | None] = {}

    def includes(self, files: list[str]) -> list[tuple[str, str]]:
        """Each C or assembler file that each of FILES includes, in its order, relative to the
        tree: the first that the tree holds beside the file, at its top, or in libgcc/."""
        found = []
        root = os.path.realpath(self.root)
        for file in files:
            with open(self.root / file, encoding="utf-8", errors="surrogateescape") as lines:
                for line in lines:
                    if match := _INCLUDE.match(line):
                        included = match.group(1)
                        for attempt in (os.path.join(os.path.dirname(file), included), included,
                                        os.path.join("libgcc", included)):
                            if (self.root / attempt).is_file():
                                real = os.path.realpath(self.root / attempt)
                                found.append((file, os.path.relpath(real, root)))
                                break
        return found

    def first_reading(self, files: list[str]) -> list[str]:
        """The files that read() asks licensecheck of first: FILES, and those that they include.
        A file that an included file includes is read later."""
        pending = sorted(set(files), key=str.encode)
        included = sorted({included for _, included in self.includes(pending)}, key=str.encode)
        return list(dict.fromkeys(pending + included))

    def read(self, files: list[str], first: dict[str, str] | None = None) -> None:
        """Reads the notices of FILES, and of what those without a licence include. FIRST is
        licensecheck's reading of first_reading(FILES), where it was read already."""
        pending = sorted(set(files), key=str.encode)
        asked = self.first_reading(files)
        readings = dict(first) if first is not None else licensecheck(self.root, asked, ".")
        asked = set(asked)
        while pending:
            unasked = [file for file in pending if file not in asked]
            readings.update(licensecheck(self.root, unasked, "."))
            asked.update(unasked)
            unknown = []
            for file in pending:
                self._read[file] = None
                self._includes.setdefault(file, [])
                if file not in readings:
                    continue
                expression = self._with_permission(file, readings[file])
                self._read[file] = expression
                if expression is None:
                    unknown.append(file)
            for file, included in self.includes(unknown):
                self._includes[file].append(included)
            pending = sorted({included for includes in self._includes.values()
                              for included in includes if included not in self._read},
                             key=str.encode)
        for file in files:
            self._compose(file)

    def _with_permission(self, file: str, reading: str):
        """The licence of FILE by licensecheck's READING, with its notice's permission."""
        text = permission(self.root / file)
        identifier = None
        if text is not None and text in self._id_of_text:
            identifier = self._id_of_text[text]
        elif text is not None and text.startswith(
                "Under Section 7 of GPL version 3, you are granted additional"
        ) and "GCC Runtime Library Exception, version 3.1" in text:
            identifier = "GCC-exception-3.1"
            self.texts[identifier] = self.runtime_exception_text.read_text(
                encoding="utf-8", errors="surrogateescape")
        elif text is not None and flat(text) in self._known:
            identifier = self._known[flat(text)]
            self.texts[identifier] = text + "\n"
        elif text is not None:
            for key, pattern in self._spdx.items():
                if pattern.match(flat(text)):
                    identifier = key
            if identifier is None:
                # Named by the folder of the first file that words it.
                folder = re.sub(r"[^A-Za-z0-9.]", "-", os.path.dirname(file))
                identifier = f"LicenseRef-{self.name}-{folder}-permission"
                while identifier in self.texts:
                    identifier = identifier.removesuffix("-permission") + "-2-permission"
            self.texts[identifier] = text + "\n"
        if text is not None:
            self._id_of_text[text] = identifier
        if reading == "UNKNOWN":
            return None
        try:
            expression = licences.parse(reading)
        except licences.UnknownLicence as error:
            raise SystemExit(f"{self.root / file}: licensecheck reads {error}") from error
        if identifier is None:
            return expression
        if identifier.startswith("LicenseRef-"):
            return licences.licensing.AND(expression, licences.symbol(identifier))
        # The exception adds to the GNU licence that it words.
        family = "LGPL-" if "Lesser General Public License" in text else "GPL-"
        found = [term for term in licences.terms(expression)
                 if isinstance(term, licences.LicenseSymbol) and term.key.startswith(family)]
        if not found:
            return None
        with_it = licences.with_exception(found[0], identifier)
        replaced = [with_it if term is found[0] else term for term in licences.terms(expression)]
        return replaced[0] if len(replaced) == 1 else licences.licensing.AND(*replaced)

    def _compose(self, file: str):
        """The file's own licence, or where it has none, that of the files that it includes."""
        if file in self._licence:
            return self._licence[file]
        self._licence[file] = self._read.get(file)
        if self._licence[file] is None and self._includes.get(file):
            found = [self._compose(included) for included in self._includes[file]]
            self._licence[file] = licences.all_of(term for term in found if term is not None)
        return self._licence[file]

    def licence(self, file: str):
        """The licence of the file FILE, read by read(), or None where none is read."""
        return self._licence.get(file)
