"""The linker's map: each part that a link took from outside the build, once."""

import unittest
from pathlib import Path

import link_map

FIXTURES = Path(__file__).resolve().parent / "fixtures"


class LinkMapTest(unittest.TestCase):
    def setUp(self):
        self.link = link_map.read(FIXTURES / "link.map")

    def test_member_of_one_name_in_two_archives_is_two_parts(self):
        # In the order of their archives' paths, then their names.
        self.assertEqual(
            [("crt1.o", ""), ("libaaa.a(zeta.o)", "zeta"), ("libone.a(alone.o)", "alone"),
             ("libone.a(common.o)", "common"), ("libtwo.a(common.o)", "common")],
            [(part.name, part.member[:-2]) for part in self.link.parts])

    def test_objects_and_archives_by_path(self):
        self.assertEqual(["/nonexistent/lib/crt1.o", "/nonexistent/lib/libaaa.a",
                          "/nonexistent/lib/libone.a", "/nonexistent/lib/libtwo.a"],
                         self.link.files())
        self.assertEqual("crt1", self.link.parts[0].stem)

    def test_the_build_own_objects_are_no_parts(self):
        self.assertNotIn("main.o", [part.name for part in self.link.parts])
