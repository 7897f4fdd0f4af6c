"""Release files as a user meets them: published in the README's table with their .sha256, and
unpacked."""

from __future__ import annotations

import hashlib
import os
import shutil
import subprocess
from pathlib import Path


def expect_published(path: Path) -> None:
    """Fails unless the README's table of release files lists PATH's file, with the version as
    <version> and the C library's as <glibc-version>, and the file matches the .sha256 beside
    it."""
    row = path.name.replace(os.environ["VERSION"], "<version>")
    glibc = os.environ.get("GLIBC_VERSION")
    if glibc:
        row = row.replace(glibc, "<glibc-version>")
    readme = Path(os.environ["SOURCE_DIR"], "README.md").read_text(encoding="utf-8")
    listed = [line for line in readme.splitlines() if f"| `{row}` |" in line]
    if not listed:
        raise AssertionError(f"the README's table of release files does not list {path.name}")
    print(listed[0])
    expected = Path(f"{path}.sha256").read_text(encoding="utf-8").split()
    with open(path, "rb") as data:
        digest = hashlib.file_digest(data, "sha256").hexdigest()
    if expected != [digest, path.name]:
        raise AssertionError(f"{path} does not match {path.name}.sha256")
    print(f"{path.name}: OK")


def unpack(release: Path, into: Path) -> None:
    """Unpacks the release file RELEASE, an archive or a .deb, into the empty folder INTO."""
    shutil.rmtree(into, ignore_errors=True)
    into.mkdir(parents=True)
    if release.suffix == ".deb":
        subprocess.run(["dpkg-deb", "-x", str(release), str(into)], check=True)
    else:
        subprocess.run(["cmake", "-E", "tar", "xf", str(release)], cwd=into, check=True)
