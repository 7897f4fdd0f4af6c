"""GCC's tree: the sources of each object of libgcc and libstdc++."""

import unittest
from pathlib import Path

import gcc_tree

FIXTURES = Path(__file__).resolve().parent / "fixtures"


class GccTreeTest(unittest.TestCase):
    def test_sources_of_each_object(self):
        tree = gcc_tree.GccTree(FIXTURES / "gcc")
        cases = [
            ("_muldi3", ["libgcc/libgcc2.c"]),  # a libgcc2.c routine, under L_muldi3
            ("_dvmd_tls", ["libgcc/config/arm/lib1funcs.S"]),  # a target's LIB1ASMFUNCS
            ("_unused", []),  # LIB1ASMFUNCS without a LIB1ASMSRC
            ("ldadd_4_2", ["libgcc/config/aarch64/lse.S"]),  # aarch64's atomics
            ("crtbeginS", ["libgcc/crtstuff.c", "libgcc/config/i386/cygming-crtbegin.c"]),
            ("lt1-locale_init", ["libstdc++-v3/src/c++98/locale_init.cc"]),  # libtool's rename
            ("ctype_members", ["libstdc++-v3/config/locale/generic/ctype_members.cc",
                               "libstdc++-v3/config/locale/gnu/ctype_members.cc"]),
            ("cp-demangle", ["libiberty/cp-demangle.c"]),  # linked from the top of the tree
            ("missing", []),
        ]
        for name, expected in cases:
            with self.subTest(name=name):
                self.assertEqual(expected, tree.sources_of(name))
