"""The checks' own reading of what a release file's program holds, for the shell's checks:

  python3 tests/release/reader COMMAND ARGUMENT...

  map-files MAP            each file that the link took or searched, by its real path
  glibc-files MAP          each of those that Debian's glibc installs
  libc-package MAP         the package of the C library whose members the link took
  notices FILE MAP         each file that the archive FILE must hold in its third-party/ folder
  expect-notices FILE MAP FOLDER
                           fails unless FOLDER, the unpacked archive's third-party/, holds them
  glibc-licences FILE MAP  each licence of what the program holds of glibc, and where the archive
                           holds its text, as glibc.txt lists them

Where the checks of a build read the parts' sources, they take them to BUILD_DIR/release-check/
sources, once.
"""

import os
import sys
from pathlib import Path

import archive_notices
import link_map


# The programs that the reader runs say what it reads in the C locale's words.
os.environ["LC_ALL"] = "C"


def _sources() -> Path:
    return Path(os.environ["BUILD_DIR"], "release-check", "sources")


def main(command: str, *arguments: str) -> None:
    """Prints what COMMAND reads."""
    if command == "map-files":
        print("\n".join(sorted(link_map.read(Path(arguments[0])).files)))
    elif command == "glibc-files":
        print("\n".join(link_map.read(Path(arguments[0])).glibc_files()))
    elif command == "libc-package":
        print(link_map.read(Path(arguments[0])).libc_package())
    elif command == "notices":
        for notice in archive_notices.expected(Path(arguments[0]), Path(arguments[1]),
                                               _sources()):
            print(f"third-party/{notice.path}")
    elif command == "expect-notices":
        release = Path(arguments[0])
        archive_notices.expect_held(
            archive_notices.expected(release, Path(arguments[1]), _sources()),
            Path(arguments[2]), release)
    elif command == "glibc-licences":
        release = Path(arguments[0])
        notices = archive_notices.expected(release, Path(arguments[1]), _sources())
        found = archive_notices.glibc_licences(notices, Path(arguments[1]), release, _sources())
        print("\n".join(f"  {key}: {found[key]}" for key in sorted(found)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    try:
        main(*sys.argv[1:])
    except (AssertionError, TypeError, IndexError) as error:
        sys.exit(str(error) or __doc__)
