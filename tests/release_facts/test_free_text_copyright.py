"""Copyright files that are free text, as glibc's and GCC's are."""

import shutil
import unittest
from pathlib import Path

import free_text_copyright
import licences

FIXTURES = Path(__file__).resolve().parent / "fixtures"


class FreeTextCopyrightTest(unittest.TestCase):
    def test_free_text_is_told_from_the_machine_readable_format(self):
        self.assertTrue(free_text_copyright.is_free_text(str(FIXTURES / "free-text-copyright")))
        self.assertFalse(free_text_copyright.is_free_text(str(FIXTURES / "copyright")))

    def test_declared_licence_is_its_first_free_software_paragraph(self):
        if shutil.which("licensecheck") is None:
            self.skipTest("no licensecheck (Debian: licensecheck) to read the licence with")
        declared = free_text_copyright.declared(
            {"library": str(FIXTURES / "free-text-copyright"),
             "none": str(FIXTURES / "no-licence-copyright")})
        self.assertEqual({"library": "LGPL-2.1-or-later"},
                         {package: licences.render(licence)
                          for package, licence in declared.items()})
