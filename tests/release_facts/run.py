"""Runs the unit tests of one of cmake/release_facts' readers, as CTest runs them:

  python3 tests/release_facts/run.py MODULE

MODULE names a test module here, test_MODULE.py. A test that cannot run here is skipped, and
the run exits 77; where PARIDISPARI_RELEASING is set, as in the package-* workflows, it fails.
"""

import os
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent.parent / "cmake" / "release_facts")]

result = unittest.TextTestRunner(verbosity=2).run(
    unittest.defaultTestLoader.loadTestsFromName(f"test_{sys.argv[1]}"))
if not result.wasSuccessful():
    sys.exit(1)
if result.skipped:
    if os.environ.get("PARIDISPARI_RELEASING"):
        sys.exit("a release needs every test, and these were skipped: "
                 + "; ".join(reason for _, reason in result.skipped))
    sys.exit(77)
