"""SPDX expressions, as the documents write them."""

import unittest

import licences


class LicencesTest(unittest.TestCase):
    def test_all_of_sorts_and_keeps_each_term_once_without_simplifying(self):
        cases = [("(ISC OR MIT) AND MIT", ["MIT", "(ISC OR MIT) AND MIT"]),
                 ("BSD-3-Clause AND LGPL-2.1-or-later WITH GCC-exception-2.0-note",
                  ["LGPL-2.1-or-later WITH GCC-exception-2.0-note", "BSD-3-Clause"]),
                 ("LicenseRef-a-permission", ["LicenseRef-a-permission"])]
        for expected, expressions in cases:
            with self.subTest(expected=expected):
                self.assertEqual(expected, licences.render(
                    licences.all_of(licences.parse(text) for text in expressions)))

    def test_debian_names_are_spdx_names(self):
        self.assertEqual("BSD-2-Clause AND ISC",
                         licences.render(licences.from_debian("BSD-2-clause-NetBSD and ISC")))
        self.assertEqual("(GPL-2.0-or-later OR LGPL-2.1-or-later)",
                         licences.render(licences.from_debian("GPL-2+ or LGPL-2.1+")))

    def test_unknown_names_are_refused(self):
        for text in ("GPL (v2)", "Ad-hoc-licence"):
            with self.subTest(text=text), self.assertRaises(licences.UnknownLicence):
                licences.parse(text)
        with self.assertRaises(licences.UnknownLicence):
            licences.from_debian("Ad-hoc")

    def test_exceptions_and_references_are_named(self):
        self.assertEqual(["GCC-exception-2.0-note", "LicenseRef-x"],
                         licences.exceptions_and_references(licences.parse(
                             "LGPL-2.1-or-later WITH GCC-exception-2.0-note AND LicenseRef-x")))
