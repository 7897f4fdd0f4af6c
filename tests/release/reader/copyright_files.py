"""The checks' own reading of a package's copyright file: a machine-readable one through
debian.copyright, matched by the copyright format's own rule, and a free-text one through
licensecheck."""

from __future__ import annotations

import re
import subprocess
import tempfile
from pathlib import Path

from debian import copyright as dep5

import licences

COMMON_LICENCES = re.compile(r"/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]")


def spdx_name(name: str) -> str:
    """The SPDX identifier of the licence that the copyright format's short name NAME names:
    its GPL-2+ is GPL-2.0-or-later, its Expat MIT, its BSD-3-clause-<kind> BSD-3-Clause; a name
    that SPDX lacks is a LicenseRef of that name."""
    name = re.sub(r"^(L?GPL)-(\d)\+$", r"\1-\2.0-or-later", name)
    name = re.sub(r"^(L?GPL-\d\.\d)\+$", r"\1-or-later", name)
    name = re.sub(r"^BSD-(\d)-clause(-.*)?$", r"BSD-\1-Clause", name)
    name = "MIT" if name.lower() == "expat" else name
    return name if licences.known(name) else f"LicenseRef-{name}"


def spdx_expression(field: str) -> str:
    """The SPDX expression of a License field of short names joined by and and or."""
    names = [word.upper() if word in ("and", "or") else spdx_name(word)
             for word in field.split()]
    text = " ".join(names)
    return f"({text})" if "OR" in names else text


class CopyrightFile:
    """The copyright file at PATH."""

    def __init__(self, path: str):
        self.path = path
        with open(path, encoding="utf-8", errors="surrogateescape") as text:
            self.text = text.read()
        self.readable = self.text.startswith("Format: ")
        self._copyright = dep5.Copyright(self.text.splitlines(True), strict=False) \
            if self.readable else None

    def licence_of(self, path: str) -> str | None:
        """The License field of the last Files stanza that names PATH: its * matches any
        characters, its ? one, and each glob the whole name."""
        found = None
        for stanza in self._copyright.all_files_paragraphs():
            for glob in stanza.files:
                pattern = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c)
                                  for c in glob)
                if re.fullmatch(pattern, path, re.S):
                    found = stanza.license.synopsis if stanza.license else None
        return found

    def declared(self) -> str | None:
        """The licence that the file declares for its package as a whole, as an SPDX
        expression: its last Files: * stanza's, or where it is free text, that of its first
        paragraph that says what is free software, as licensecheck reads it."""
        if self.readable:
            whole = [stanza.license.synopsis for stanza in self._copyright.all_files_paragraphs()
                     if "*" in stanza.files and stanza.license]
            return spdx_expression(whole[-1]) if whole else None
        paragraph = next((paragraph for paragraph in re.split(r"\n\n+", self.text)
                          if "is free software; you can redistribute" in paragraph), None)
        if paragraph is None:
            return None
        with tempfile.TemporaryDirectory() as scratch:
            Path(scratch, "declared.txt").write_text(paragraph.strip("\n") + "\n")
            reading = subprocess.run(["licensecheck", "--check=.", "--shortname-scheme=spdx",
                                      "declared.txt", "declared.txt"], cwd=scratch, check=True,
                                     capture_output=True, text=True).stdout.splitlines()[0]
        reading = reading.split(": ", 1)[1].removeprefix("*No copyright* ")
        return None if reading == "UNKNOWN" else reading.replace(" and ", " AND ")

    def licence_text(self, name: str) -> str | None:
        """The text of the licence NAME: the lines after the first "License: NAME" that has
        any, each without its leading blank and a lone dot."""
        found = re.search(rf"^License: {re.escape(name)}\n((?:[ \t].*\n?)+)", self.text, re.M)
        if found is None:
            return None
        return "".join(re.sub(r"^ \.?", "", line) + "\n"
                       for line in found.group(1).rstrip("\n").split("\n"))

    def common_licences(self) -> list[str]:
        """Each of Debian's common licences that the file refers to and Debian installs."""
        return [path for path in dict.fromkeys(COMMON_LICENCES.findall(self.text))
                if Path(path).is_file()]
