"""Runs one check of one release file that tests/release/KIND.py defines, as run.sh starts it
with what the build knows of the file in the environment: `run.py CHECK`. A check fails with
an AssertionError that says what it expected and found, and ends skipped (77) where it cannot
run here, by raising build.Skip; where PARIDISPARI_RELEASING is set, as in the package-*
workflows, it fails instead."""

import importlib
import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
# The programs that the checks run say what they read in the C locale's words.
os.environ["LC_ALL"] = "C"
sys.path[:0] = [str(HERE), str(HERE / "reader")]

import build  # of the reader, on the path above


def main(check: str) -> None:
    kind = os.environ["KIND"]
    checks = importlib.import_module(kind)
    try:
        getattr(checks, f"check_{check}")()
    except build.Skip as reason:
        if os.environ.get("PARIDISPARI_RELEASING"):
            sys.exit(f"a release needs this check, which cannot run here: {reason}")
        print(f"SKIPPED: {reason}")
        sys.exit(77)
    except AssertionError as error:
        sys.exit(str(error))
    print(f"{kind} {check}: passed")


if __name__ == "__main__":
    main(sys.argv[1])
