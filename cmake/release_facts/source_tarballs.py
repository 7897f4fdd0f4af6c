"""The source tarballs that Debian's glibc-source and gcc-12-source install, unpacked."""

from __future__ import annotations

import fcntl
import glob
import os
import shutil
from pathlib import Path

import commands

GLIBC = ("/usr/src/glibc/glibc-*.tar.xz", "glibc-source")
GCC = ("/usr/src/gcc-12/gcc-*.tar.xz", "gcc-12-source")


def unpack(tarball: tuple[str, str], folder: Path, patterns: list[str]) -> Path:
    """FOLDER, holding the files of TARBALL (its glob and its Debian package) that PATTERNS name.

    Several builds may share FOLDER's parent: the first unpacks it, under a lock, and stamps it
    done, and the others take it as it is. Neither tests nor documents are read.
    """
    found = sorted(glob.glob(tarball[0]))
    if not found:
        raise SystemExit(f"The program holds parts of {folder.name}, whose source is read from "
                         f"{tarball[0]}, which is missing (Debian: {tarball[1]})")
    source = found[-1]
    folder.parent.mkdir(parents=True, exist_ok=True)
    stamp = Path(f"{folder}.unpacked")
    with open(f"{folder}.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not stamp.exists() or os.path.getmtime(source) > os.path.getmtime(stamp):
            shutil.rmtree(folder, ignore_errors=True)
            stamp.unlink(missing_ok=True)
            folder.mkdir()
            # The owner is the one who unpacks.
            commands.run(["tar", "-xf", source, "-C", str(folder), "--strip-components=1",
                            "--no-same-owner", "--exclude=*/testsuite/*", "--exclude=*/doc/*",
                            "--exclude=*/po/*", "--wildcards", *patterns], check=True)
            stamp.touch()
    return folder
