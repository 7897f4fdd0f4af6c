"""The checks' own reading of the sources that a bill of materials names: each file taken from
the tarball that Debian installs, or from Debian's bison, and read with licensecheck and by its
notice's words."""

from __future__ import annotations

import fcntl
import json
import os
import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import asdict, dataclass
from pathlib import Path

import packages

TARBALLS = {"glibc": "/usr/src/glibc", "gcc": "/usr/src/gcc-12"}
BISON = Path("/usr/share/bison/skeletons")
_COMMENT = re.compile(r"^[ \t]*(/\*|\*/|\*|#|;+|//)?")
PERMISSION = re.compile(
    r"In addition to the permissions in the GNU|As a special exception|Under Section 7 of GPL")
_PERMISSION_END = re.compile(r"distributed in the hope|You should have received")
# The words that name GCC's runtime library exception in a notice, whose text is
# COPYING.RUNTIME.
RUNTIME_EXCEPTION = "GCC Runtime Library Exception, version 3.1"


def words(text: str) -> str:
    """The words of TEXT, each apart by one space."""
    return " ".join(text.split())


@dataclass
class Notice:
    """What a source's notice says: licensecheck's reading, the words of its first 80 lines,
    and the words of the permission that it adds to its licence, if any."""

    reading: str
    words: str
    permission: str | None


def _notice_lines(text: str) -> list[str]:
    return [_COMMENT.sub("", line, count=1).replace("*/", " ")
            for line in text.splitlines()[:80]]


def _permission(text: str) -> str | None:
    """The words of the first permission that the notice TEXT adds: from the line that begins
    it to the line before its licence's warranty, or to its comment's end."""
    found, on = [], False
    for line in text.splitlines():
        on = on or bool(PERMISSION.search(line))
        if not on:
            continue
        if _PERMISSION_END.search(line):
            break
        found.append(_COMMENT.sub("", line.split("*/")[0], count=1))
        if "*/" in line:
            break
    return words("\n".join(found)) or None


def _tarball(tree: str) -> Path:
    found = sorted(Path(TARBALLS[tree]).glob(f"{tree}-*.tar.xz"))
    if not found:
        raise AssertionError(f"no {tree} tarball in {TARBALLS[tree]} to read the sources in")
    return found[-1]


def _extract_tree(tree: str, wanted: set[str], into: Path) -> None:
    """Takes the files WANTED of TREE's tarball into INTO/TREE, where they are not there yet:
    the checks of one build share INTO, under a lock."""
    folder = into / tree
    tarball = _tarball(tree)
    into.mkdir(parents=True, exist_ok=True)
    with open(f"{folder}.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # A tarball that Debian installed since is taken afresh.
        stamp = Path(f"{folder}.from")
        source = f"{tarball} {tarball.stat().st_mtime_ns} {tarball.stat().st_size}"
        if not stamp.is_file() or stamp.read_text() != source:
            shutil.rmtree(folder, ignore_errors=True)
            stamp.write_text(source)
        folder.mkdir(exist_ok=True)
        missing = sorted(path for path in wanted if not (folder / path).is_file())
        if not missing:
            return
        top = subprocess.run(f"tar -tf '{tarball}' | head -n1", shell=True, text=True,
                             capture_output=True, check=True).stdout.split("/")[0]
        done = subprocess.run(["tar", "-xf", str(tarball), "-C", str(folder),
                               "--strip-components=1", "--no-same-owner",
                               *(f"{top}/{path}" for path in missing)],
                              capture_output=True, text=True, check=False)
        if done.returncode != 0:
            raise AssertionError(f"{tarball} holds not all of the sources named: "
                                 f"{done.stderr.strip()}")


def extract(scratch: Path, sources: set[str]) -> dict[str, Path]:
    """Each of SOURCES (glibc/..., gcc/..., bison/skeletons/...) as a file: glibc's and GCC's
    taken from their tarballs into SCRATCH, both at once."""
    wanted = {tree: {source.split("/", 1)[1] for source in sources
                     if source.startswith(tree + "/")} for tree in TARBALLS}
    with ThreadPoolExecutor() as pool:
        for job in [pool.submit(_extract_tree, tree, paths, scratch)
                    for tree, paths in wanted.items() if paths]:
            job.result()
    files = {source: scratch / source for source in sources
             if source.split("/")[0] in TARBALLS}
    for source in sources:
        if source.startswith("bison/"):
            files[source] = BISON.parent / source.split("/", 1)[1]
    unknown = sorted(sources - files.keys())
    if unknown:
        raise AssertionError(f"no tree is known of the source {unknown[0]}")
    return files


def packages_of(files: dict[str, Path]) -> dict[str, str]:
    """The Debian package, and its version, that holds each tree of FILES (glibc, gcc, bison),
    by the tarball or the file that the check took them from."""
    taken = {}
    for source in sorted(files):
        tree = source.split("/")[0]
        if tree not in taken:
            taken[tree] = _tarball(tree) if tree in TARBALLS else files[source]
    found = {}
    for tree, path in taken.items():
        package = packages.owner(str(path)).split(":")[0]
        found[tree] = f"{package} {packages.installed(package)['Version']}"
    return found


def read(files: dict[str, Path], cache: Path) -> dict[str, Notice]:
    """The notice of each of FILES, by its source's name, as CACHE/notices.json keeps those
    that the checks of one build read already, under a lock."""
    kept = cache / "notices.json"
    cache.mkdir(parents=True, exist_ok=True)
    with open(cache / "notices.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        known = json.loads(kept.read_text()) if kept.is_file() else {}
        # By each file's name, time and size, so that a file taken again is read again.
        keys = {name: f"{name} {path.stat().st_mtime_ns} {path.stat().st_size}"
                for name, path in files.items()}
        missing = {name: path for name, path in files.items() if keys[name] not in known}
        if missing:
            known.update({keys[name]: asdict(notice) for name, notice in _read(missing).items()})
            kept.write_text(json.dumps(known, sort_keys=True))
    return {name: Notice(**known[keys[name]]) for name in files}


def _read(files: dict[str, Path]) -> dict[str, Notice]:
    """The notice of each of FILES, by its source's name. A bison skeleton's notice is its own
    and that of bison.m4's b4_copyright macro, which writes the parser's."""
    names = sorted(files)
    paths = [str(files[name]) for name in names]
    # In parts, at most four at once, as the program reads them.
    workers = min(4, os.cpu_count() or 1)
    size = max(64, -(-len(paths) // workers))
    with ThreadPoolExecutor(max_workers=workers) as pool:
        listing = "".join(pool.map(lambda part: subprocess.run(
            ["licensecheck", "--shortname-scheme=spdx", "--lines=80", "--check=.", *part],
            capture_output=True, text=True, check=True).stdout,
            [paths[start:start + size] for start in range(0, len(paths), size)]))
    readings = {}
    for line in listing.splitlines():
        path, _, reading = line.rpartition(": ")
        reading = re.sub(r" with [^ ]* exception$", "", reading)
        reading = reading.replace(" and/or ", " AND ").replace(" and ", " AND ")
        readings[path] = reading.removeprefix("*No copyright* ")
    notices = {}
    for name in names:
        text = files[name].read_text(encoding="utf-8", errors="surrogateescape")
        notice = words("\n".join(_notice_lines(text)))
        permission = _permission(text)
        if name.startswith("bison/") and "b4_copyright(" in text:
            permission = _skeleton_exception()
            notice += " " + permission
        notices[name] = Notice(readings.get(str(files[name]), ""), notice, permission)
    return notices


def _skeleton_exception() -> str:
    """The words of the exception that bison.m4's b4_copyright macro adds to a parser."""
    macros = (BISON / "bison.m4").read_text(encoding="utf-8")
    macro = macros[macros.index("m4_define([b4_copyright],"):]
    return words(re.search(r"(As a special exception.*?)\]\)", macro, re.S).group(1))
