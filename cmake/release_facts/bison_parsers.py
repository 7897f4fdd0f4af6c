"""The parsers that bison generates from a tree's grammars, as glibc's build makes intl/plural.c
from intl/plural.y: the generated file carries the notice of bison's skeleton beside the
grammar's, and the skeleton's exception, whose words Debian's bison package holds in the
b4_copyright macro of its bison.m4, not in its copyright file."""

from __future__ import annotations

import re
import shutil
from pathlib import Path

import commands
import source_notices

EXCEPTION = "Bison-exception-2.2"
_MACROS = Path("/usr/share/bison/skeletons/bison.m4")


def _bison() -> str:
    program = shutil.which("bison")
    if program is None or not _MACROS.is_file():
        raise SystemExit("The program holds a parser that bison generates, whose skeleton's "
                         "licence and exception are read from bison's output (Debian: bison)")
    return program


def exception_text() -> str:
    """The words of the skeleton's exception, as bison.m4's b4_copyright macro writes them."""
    _bison()
    macros = _MACROS.read_text(encoding="utf-8")
    copyright_macro = macros[macros.index("m4_define([b4_copyright],"):]
    found = re.search(r"b4_comment\(\[(As a special exception.*?)\]\)", copyright_macro, re.S)
    if found is None:
        raise SystemExit(f"{_MACROS}: its b4_copyright macro words no special exception")
    return found.group(1)


def generate(tree: Path, grammar: str, into: Path) -> tuple[Path, str]:
    """Generates the parser of the grammar GRAMMAR (relative to TREE) into the folder INTO, with
    the flags that its folder's Makefile gives bison (BISONFLAGS), as the tree's build runs it;
    returns the generated file and the skeleton that bison took, as the file names it."""
    folder = Path(grammar).parent
    makefile = (tree / folder / "Makefile").read_text(encoding="utf-8", errors="surrogateescape")
    flags = re.search(r"^BISONFLAGS *= *(.*)$", makefile, re.M)
    generated = into / Path(grammar).with_suffix(".c").name
    into.mkdir(parents=True, exist_ok=True)
    # As the Makefile's rule runs it: $(BISON) $(BISONFLAGS) $@ $^
    commands.run([_bison(), *(flags.group(1).split() if flags else ["--output"]),
                    str(generated), str(tree / grammar)], check=True, capture_output=True)
    text = generated.read_text(encoding="utf-8", errors="surrogateescape")
    skeleton = re.search(r'^#define YYSKELETON_NAME "([^"]+)"', text, re.M)
    return generated, skeleton.group(1) if skeleton else "yacc.c"


def known_exception(permissions: source_notices.Permissions) -> None:
    """Makes PERMISSIONS name the skeleton's exception by its SPDX identifier, wherever a notice
    words it as bison.m4 does."""
    permissions.known[source_notices.flat(exception_text())] = EXCEPTION
