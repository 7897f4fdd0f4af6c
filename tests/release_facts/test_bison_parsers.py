"""The parsers that bison generates: the skeleton's licence, read in bison's own output."""

import shutil
import tempfile
import unittest
from pathlib import Path

import bison_parsers
import licences
import source_notices


class BisonParsersTest(unittest.TestCase):
    def setUp(self):
        for program in ("bison", "licensecheck"):
            if shutil.which(program) is None:
                self.skipTest(f"no {program} (Debian: {program}) to generate and read a parser")
        self.tree = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tree)
        (self.tree / "intl").mkdir()
        (self.tree / "intl" / "Makefile").write_text("BISONFLAGS = --yacc --output\n")
        (self.tree / "intl" / "grammar.y").write_text(
            "%{\nint yylex(void);\nvoid yyerror(const char *);\n%}\n%%\nstart: 'x';\n%%\n")

    def test_generated_parser_carries_the_skeleton_and_its_exception(self):
        into = self.tree / "generated"
        generated, skeleton = bison_parsers.generate(self.tree, "intl/grammar.y", into)
        self.assertEqual("yacc.c", skeleton)
        permissions = source_notices.Permissions()
        bison_parsers.known_exception(permissions)
        notices = source_notices.Tree("bison", into, permissions)
        notices.read([generated.name])
        self.assertEqual("GPL-3.0-or-later WITH Bison-exception-2.2",
                         licences.render(notices.licence(generated.name)))
        self.assertEqual(source_notices.flat(bison_parsers.exception_text()),
                         source_notices.flat(permissions.texts["Bison-exception-2.2"]))
