"""MinGW-w64's machine-readable copyright file, as debian.copyright reads it."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import licences
import mingw_w64

FIXTURES = Path(__file__).resolve().parent / "fixtures"


class CopyrightFileTest(unittest.TestCase):
    def setUp(self):
        self.copyright = mingw_w64.CopyrightFile(str(FIXTURES / "copyright"))

    def test_last_stanza_that_names_a_path_gives_its_licence(self):
        cases = [("LicenseRef-David-Gay", "crt/gcrt0.c"),  # the several-glob stanza
                 ("ISC", "crt/gcrt1.c"),  # a later stanza over the several-glob one
                 ("MIT", "crt/crtexe.c"),  # crt/* over *
                 ("ZPL-2.1", "misc/other.c")]
        for expected, path in cases:
            with self.subTest(path=path):
                self.assertEqual(expected, licences.render(self.copyright.licence_of(path)))

    def test_an_earlier_glob_of_a_stanza_matches_whole_names_only(self):
        # debian.copyright anchors only a stanza's last glob: there gcrt0.c names gcrt0.c.bak.
        self.assertEqual("MIT", licences.render(self.copyright.licence_of("crt/gcrt0.c.bak")))

    def test_declared_licence_is_the_files_star_stanza(self):
        self.assertEqual("ZPL-2.1", licences.render(self.copyright.declared()))

    def test_text_of_a_licence_ref_is_its_stanza(self):
        self.assertEqual("Permission to use, copy, modify, and distribute this software.\n\n"
                         "Its second paragraph.\n",
                         self.copyright.text_of("LicenseRef-David-Gay"))
        self.assertIsNone(self.copyright.text_of("LicenseRef-Lucent"))


class DebugPathTest(unittest.TestCase):
    """Objects built here, as MinGW-w64's are: with debug information, without, and a stub."""

    def setUp(self):
        if shutil.which("gcc") is None or shutil.which("objcopy") is None:
            self.skipTest("no gcc and objcopy (Debian: gcc, binutils) to build objects with")
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        (self.folder / "crt").mkdir()
        (self.folder / "crt" / "stub.c").write_text("int stub(void) { return 0; }\n")

        def build(*arguments):
            subprocess.run(arguments, cwd=self.folder, check=True)
        build("gcc", "-g", "-c", "./crt/stub.c", "-o", "named.o")
        build("gcc", "-c", "./crt/stub.c", "-o", "plain.o")
        build("objcopy", "--add-section", ".idata$7=crt/stub.c", "plain.o", "import.o")
        build("ar", "rc", "libboth.a", "named.o", "import.o")

    def test_each_part_by_its_debug_information(self):
        parts = [mingw_w64.Part(str(self.folder / "libboth.a"), "named.o"),
                 mingw_w64.Part(str(self.folder / "libboth.a"), "import.o"),
                 mingw_w64.Part(str(self.folder / "plain.o"), "")]
        self.assertEqual(["crt/stub.c", mingw_w64.IMPORT_STUB, mingw_w64.NO_DEBUG_PATH],
                         [mingw_w64.debug_paths(parts)[part] for part in parts])
