"""The notices of a tree's sources: the licence that licensecheck reads, with the permission
that the notice's words add."""

import shutil
import unittest
from pathlib import Path

import licences
import source_notices

FIXTURES = Path(__file__).resolve().parent / "fixtures" / "notices"


class TreeTest(unittest.TestCase):
    def setUp(self):
        if shutil.which("licensecheck") is None:
            self.skipTest("no licensecheck (Debian: licensecheck) to read notices with")
        self.permissions = source_notices.Permissions()
        self.tree = source_notices.Tree("fixture", FIXTURES, self.permissions)
        self.tree.read(["lib/linked.c", "other/own.c", "other/wrapper.c"])

    def test_licence_with_the_permission_that_licensecheck_does_not_report(self):
        # licensecheck reads LGPL-2.1-or-later alone in each.
        cases = [("LGPL-2.1-or-later WITH GCC-exception-2.0-note", "lib/linked.c"),
                 ("LGPL-2.1-or-later AND LicenseRef-fixture-other-permission", "other/own.c"),
                 ("LGPL-2.1-or-later WITH GCC-exception-2.0-note", "other/wrapper.c")]
        for expected, file in cases:
            with self.subTest(file=file):
                self.assertEqual(expected, licences.render(self.tree.licence(file)))

    def test_permission_text_is_the_notice_words(self):
        self.assertEqual("As a special exception, the copyright holders give you leave to use "
                         "this file in any program whatever.\n",
                         self.permissions.texts["LicenseRef-fixture-other-permission"])
        self.assertTrue(self.permissions.texts["GCC-exception-2.0-note"].endswith(
            "carries forward this exception.\n"))
        self.assertIn(".)\n\nNote that people", self.permissions.texts["GCC-exception-2.0-note"])
