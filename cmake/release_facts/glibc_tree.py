"""glibc's tree: which of its source files each object of Debian's libc.a was built from.

Debian's libc.a carries no debug information, so the order of the sysdeps folders, as glibc's
configure takes them, decides which of several files of one name an object was built from.
"""

from __future__ import annotations

import os
import re
from dataclasses import dataclass
from pathlib import Path

import source_tarballs

PATTERNS = ["*.[cSy]", "*/Implies*", "*/syscalls.list", "*/Makefile", "*/Makeconfig",
            "*/Subdirs"]

# The machine and vendor that glibc's preconfigure names for each libc.a, by its path.
_MACHINES = ((re.compile(r"aarch64"), "aarch64", "unknown"),
             (re.compile(r"/lib32/"), "i386/i686", "pc"))
_DEFAULT_MACHINE = ("x86_64/64", "pc")


@dataclass(frozen=True)
class Sources:
    """The files that an object was built from, relative to the tree, and a note on them."""

    files: tuple[str, ...]
    note: str = ""


def machine_of(libc: str) -> tuple[str, str]:
    """The machine and vendor of the libc.a at the path LIBC."""
    for pattern, machine, vendor in _MACHINES:
        if pattern.search(libc):
            return machine, vendor
    return _DEFAULT_MACHINE


def _words(path: Path) -> list[str]:
    """The words of the file PATH, without its comments."""
    with open(path, encoding="utf-8", errors="surrogateescape") as lines:
        return [word for line in lines for word in line.split("#", 1)[0].split()]


def _logical_lines(path: Path) -> list[str]:
    """The lines of the Makefile PATH, each continued line joined to the next."""
    joined, line = [], ""
    with open(path, encoding="utf-8", errors="surrogateescape") as lines:
        for physical in lines:
            physical = physical.rstrip("\n")
            if physical.endswith("\\"):
                line += physical[:-1]
                continue
            joined.append(line + physical)
            line = ""
    return joined


class GlibcTree:
    """glibc's tree unpacked at ROOT, as the build for MACHINE and VENDOR takes it."""

    def __init__(self, root: Path, machine: str, vendor: str):
        self.root = root
        self._sysdeps_files: set[str] = set()
        self._subdir_files: dict[str, list[str]] = {}
        # Each system call wrapper that a folder's syscalls.list generates, by the folder and
        # the wrapper's name: the function whose file there keeps it from being generated, or -.
        self._syscalls: dict[tuple[str, str], str] = {}
        for folder, _, files in os.walk(root):
            relative = os.path.relpath(folder, root)
            for file in files:
                path = file if relative == "." else f"{relative}/{file}"
                if re.search(r"\.[cSy]$", file):
                    if path.startswith("sysdeps/"):
                        self._sysdeps_files.add(path)
                    elif path.count("/") == 1:
                        self._subdir_files.setdefault(file, []).append(path)
                elif file == "syscalls.list" and path.startswith("sysdeps/"):
                    with open(root / path, encoding="utf-8", errors="surrogateescape") as lines:
                        for line in lines:
                            words = line.split("#", 1)[0].split()
                            if words:
                                caller = words[1] if len(words) > 1 else "-"
                                self._syscalls.setdefault((relative, words[0]), caller)
        for files in self._subdir_files.values():
            files.sort(key=str.encode)
        self.sysdirs = self._sysdirs(machine, vendor)
        self._built = self._built_subdirs()

    def _implied(self, folder: str, name: str) -> list[str]:
        """The folders that FOLDER's Implies file NAME names, where they exist."""
        path = self.root / folder / name
        if not path.is_file():
            return []
        return [f"sysdeps/{word}" for word in _words(path)
                if (self.root / "sysdeps" / word).is_dir()]

    def _sysdirs(self, machine: str, vendor: str) -> list[str]:
        """glibc's sysdeps folders for MACHINE and VENDOR, in the order that its configure
        takes them: the folders that the configuration names, each followed by those that its
        Implies files name and then by its parent, and last sysdeps/generic."""
        machines, tail = [], machine
        while tail:
            machines += [f"/{tail}/fpu/multiarch", f"/{tail}/fpu", f"/{tail}/multiarch",
                         f"/{tail}"]
            tail = tail.rsplit("/", 1)[0] if "/" in tail else ""
        configured = []
        for base in ("/unix/sysv", "/unix", ""):
            for first in (*machines, ""):
                for vendor_folder in (f"/{vendor}", ""):
                    for os_folder in ("/linux-gnu", "/linux", ""):
                        for last in (*machines, ""):
                            folder = first + base + vendor_folder + os_folder + last
                            if folder and (self.root / f"sysdeps{folder}").is_dir():
                                configured.append(f"sysdeps{folder}")
        names: list[str] = []
        queue = configured
        while queue:
            name, queue = queue[0], queue[1:]
            if name in names:
                continue
            names.append(name)
            parent = os.path.dirname(name)
            parent_list = [] if parent.endswith("sysdeps") else [parent]
            queue = (self._implied(name, "Implies") + queue
                     + self._implied(name, "Implies-before") + parent_list
                     + self._implied(name, "Implies-after"))
        return names + ["sysdeps/generic"]

    def _built_subdirs(self) -> set[str]:
        """The subdirectories that the build makes: Makeconfig's all-subdirs and those that the
        Subdirs files of the sysdeps folders add, but for those that they inhibit."""
        built: set[str] = set()
        on = False
        with open(self.root / "Makeconfig", encoding="utf-8", errors="surrogateescape") as lines:
            for line in lines:
                line = line.rstrip("\n")
                if match := re.match(r"^all-subdirs *\+?= *", line):
                    on = True
                    line = line[match.end():]
                if on:
                    on = line.endswith("\\")
                    built.update(line.removesuffix("\\").split())
        for folder in self.sysdirs:
            path = self.root / folder / "Subdirs"
            if not path.is_file():
                continue
            with open(path, encoding="utf-8", errors="surrogateescape") as lines:
                for line in lines:
                    words = line.split("#", 1)[0].split()
                    if not words:
                        continue
                    if words[0] == "inhibit":
                        built.discard(words[1] if len(words) > 1 else "")
                    elif words[0] == "first":
                        built.add(words[1] if len(words) > 1 else "")
                    else:
                        built.add(words[0])
        return built

    def source_of(self, stem: str) -> Sources | None:
        """The source of the object STEM.o: the first sysdeps folder's STEM.S or STEM.c (for
        libm's m_ objects, its s_ file), where a syscalls.list there does not generate it first;
        else the STEM.c or STEM.S of a subdirectory that the build makes, where several hold one,
        that whose Makefile names it; else the bison grammar STEM.y. Several are all named where
        none is told apart."""
        # glibc's make-syscalls.sh reads the syscalls.list files of the folders up to
        # sysdeps/unix, and generates no wrapper where a folder before holds the file of its
        # name or of its caller.
        last = self.sysdirs.index("sysdeps/unix") if "sysdeps/unix" in self.sysdirs else -1
        for index, folder in enumerate(self.sysdirs):
            for attempt in (stem, re.sub(r"^m_", "s_", stem)):
                for suffix in ("S", "c"):
                    if f"{folder}/{attempt}.{suffix}" in self._sysdeps_files:
                        return Sources((f"{folder}/{attempt}.{suffix}",))
            caller = self._syscalls.get((folder, stem))
            if index <= last and caller is not None and not (caller != "-" and any(
                    f"{before}/{caller}.{suffix}" in self._sysdeps_files
                    for before in self.sysdirs[:index] for suffix in ("c", "S"))):
                return Sources(("sysdeps/unix/syscall-template.S",),
                               "a system call wrapper that glibc's build generates from its line "
                               f"in {folder}/syscalls.list, built from "
                               "sysdeps/unix/syscall-template.S")
        candidates = [path for path in (self._subdir_files.get(f"{stem}.c", [])
                                        + self._subdir_files.get(f"{stem}.S", []))
                      if path.split("/")[0] in self._built]
        word = re.compile(rf"(?<!\w){re.escape(stem)}(?!\w)")
        for path in candidates:
            makefile = self.root / path.split("/")[0] / "Makefile"
            if len(candidates) == 1 or (makefile.is_file() and word.search(
                    makefile.read_text(errors="surrogateescape"))):
                return Sources((path,))
        added = self._added_by_sysdeps(stem)
        for path in candidates:
            if path.split("/")[0] == added:
                return Sources((path,))
        if len(candidates) > 1:
            return Sources(tuple(candidates), "one of")
        if grammar := self._subdir_files.get(f"{stem}.y"):
            return Sources(tuple(grammar), f"generated by bison from {' '.join(grammar)}")
        return None

    def _added_by_sysdeps(self, stem: str) -> str | None:
        """The subdirectory whose routines the first sysdeps folder's Makefile that adds STEM to
        them adds it to, under its ifeq ($(subdir),...): sysdeps/unix/sysv/linux/Makefile adds
        errno-loc to csu's."""
        word = re.compile(rf"(?<!\w){re.escape(stem)}(?!\w)")
        for folder in self.sysdirs:
            makefile = self.root / folder / "Makefile"
            if not makefile.is_file():
                continue
            conditions: list[str | None] = []
            for line in _logical_lines(makefile):
                if match := re.match(r"^ifeq \(\$\(subdir\),([^)]*)\)", line):
                    conditions.append(match.group(1).strip())
                elif re.match(r"^if(n?eq|n?def)\b", line):
                    conditions.append(None)
                elif re.match(r"^endif\b", line) and conditions:
                    conditions.pop()
                elif re.match(r"^else\b", line) and conditions:
                    conditions[-1] = None
                elif (re.match(r"^(sysdep_)?routines *\+?=", line) and word.search(line)
                      and conditions and conditions[-1]):
                    return conditions[-1]
        return None

    def start_file_parts(self, prefix: str) -> list[str]:
        """The objects that csu/Makefile links into the start file PREFIXcrt1.o (crt1.o,
        Scrt1.o, rcrt1.o), by its rule for PREFIX$(start-installed-name)."""
        target = f"$(objpfx){prefix}$(start-installed-name):"
        parts = []
        for line in _logical_lines(self.root / "csu" / "Makefile"):
            if line.startswith(target) and "%" not in line:
                line = line.split(":", 1)[1].replace("$(objpfx)", "")
                parts += re.sub(r"\.os?\b", "", line).split()
        return parts


def unpack(folder: Path) -> Path:
    """glibc's tree, unpacked into FOLDER."""
    return source_tarballs.unpack(source_tarballs.GLIBC, folder, PATTERNS)


def sources_of_part(tree: GlibcTree, stem: str) -> Sources:
    """The sources of glibc's part STEM.o, a start file's of each object that it links."""
    pieces = [stem]
    if match := re.match(r"^([A-Za-z]?)crt1$", stem):
        pieces = tree.start_file_parts(match.group(1)) or [stem]
    files: list[str] = []
    note = ""
    for piece in pieces:
        found = tree.source_of(piece)
        if found is None:
            return Sources((), f"no file of glibc's tree builds {piece}.o")
        files += found.files
        note = found.note or note
    return Sources(tuple(files), note)
