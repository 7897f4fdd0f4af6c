"""GCC's tree: which of its source files each object of libgcc and libstdc++ was built from."""

from __future__ import annotations

import glob
import os
import re
from pathlib import Path

import source_tarballs

PATTERNS = ["*/libgcc/*", "*/libstdc++-v3/src/*", "*/libstdc++-v3/libsupc++/*",
            "*/libstdc++-v3/config/*", "*/libstdc++-v3/acinclude.m4",
            "*/libiberty/cp-demangle.c", "*/COPYING.RUNTIME"]


def _read(path: Path) -> str:
    return path.read_text(encoding="utf-8", errors="surrogateescape")


class GccTree:
    """GCC's tree unpacked at ROOT."""

    def __init__(self, root: Path):
        self.root = root
        self._by_name: dict[str, list[str]] = {}
        found = []
        for top in ("libgcc", "libstdc++-v3"):
            for folder, _, files in os.walk(root / top):
                relative = os.path.relpath(folder, root)
                found += [f"{relative}/{file}" for file in files]
        for path in sorted((path for path in found if "/testsuite/" not in f"/{path}"),
                           key=str.encode):
            self._by_name.setdefault(os.path.basename(path), []).append(path)
        self._libgcc2 = {name[1:] for name in
                         re.findall(r"\bL_[A-Za-z0-9_]*", _read(root / "libgcc/libgcc2.c"))}
        self._lib1: dict[str, list[str]] = {}
        config = root / "libgcc/config"
        for path in sorted((os.path.relpath(p, config) for p in glob.glob(
                f"{config}/**/t-*", recursive=True)), key=str.encode):
            text = _read(config / path)
            if not re.search(r"^LIB1ASMFUNCS", text, re.M):
                continue
            source = "\n".join(re.findall(r"^LIB1ASMSRC *= *(.*)$", text, re.M))
            names = " ".join(re.findall(r"^LIB1ASMFUNCS *\+?= *(.*)$", text, re.M)).split()
            for name in names:
                routines = self._lib1.get(name, [])
                if source and f"libgcc/config/{source}" not in routines:
                    self._lib1[name] = routines + [f"libgcc/config/{source}"]
        # aarch64's out-of-line atomics, OPERATION_SIZE_MODEL, each built from one file (t-lse).
        lse = _read(config / "aarch64/t-lse")
        lse_source = "\n".join(
            f"libgcc/{match}" for match in re.findall(r"^\$\(LSE_OBJS\): \$\(srcdir\)/(.*)$",
                                                      lse, re.M))
        self._lse = {name: lse_source for name in " ".join(
            re.findall(r"addsuffix _\$\(s\), *([a-z ]*)\)", lse)).split()}

    def _linked_by_makefile(self, name: str) -> list[str]:
        """The file that a libstdc++ Makefile links in under the name NAME: from elsewhere in the
        tree, or from among those that its configure chooses from (acinclude.m4)."""
        makefiles = [self.root / "libstdc++-v3/libsupc++/Makefile.am"] + [
            Path(path) for path in sorted(glob.glob(f"{self.root}/libstdc++-v3/src/c++*/"
                                                    "Makefile.am"))]
        link = ""
        for makefile in makefiles:
            on = False
            for line in _read(makefile).splitlines():
                words = line.split()
                if words and words[0] in (f"{name}.cc:", f"{name}.c:"):
                    on = True
                    continue
                if on and "LN_S" in line:
                    link = line
                    break
                if on and not line.startswith("\t"):
                    on = False
            if link:
                break
        match = re.search(r"[$][({][a-z_]*[})]/[^ ]*", link)
        if not match:
            return []
        link = match.group(0)
        if link.startswith("$(toplevel_srcdir)/"):
            return [link.split("/", 1)[1]]
        if link.startswith("${glibcxx_srcdir}/$("):
            variable = link.split("$(", 1)[1].rsplit(")", 1)[0]
            chosen = re.findall(rf"\b{re.escape(variable)}=(config/[^ \n]*)",
                                _read(self.root / "libstdc++-v3/acinclude.m4"))
            return sorted({f"libstdc++-v3/{path}" for path in chosen}, key=str.encode)
        return []

    def sources_of(self, name: str) -> list[str]:
        """The sources of the runtime library object NAME.o, in libgcc or libstdc++ (where
        libtool renamed it ltN-NAME.o, as it merged two objects of that name into one archive):
        libgcc2.c for the routines that it defines under L<NAME>; the LIB1ASMSRC of the targets
        whose t- files name it among their LIB1ASMFUNCS; crtstuff.c, or the target's own file,
        for crtbegin and crtend; the files of that name; else the file that a libstdc++ Makefile
        links in under that name. Several are each a possible source."""
        if match := re.match(r"^lt[0-9]+-(.*)$", name):
            name = match.group(1)
        if name.startswith("_") and name in self._libgcc2:
            return ["libgcc/libgcc2.c"]
        if name in self._lib1:
            return list(self._lib1[name])
        if (match := re.match(r"^([a-z]+)_[0-9]+_[0-9]+$", name)) and match.group(1) in self._lse:
            return [self._lse[match.group(1)]]
        if name.startswith(("crtbegin", "crtend")):
            return ["libgcc/crtstuff.c",
                    *self._by_name.get(f"cygming-{re.sub(r'[TS]$', '', name)}.c", [])]
        found = [path for suffix in ("c", "cc", "S")
                 for path in self._by_name.get(f"{name}.{suffix}", [])]
        return found or self._linked_by_makefile(name)


def unpack(folder: Path) -> Path:
    """GCC's tree, unpacked into FOLDER."""
    return source_tarballs.unpack(source_tarballs.GCC, folder, PATTERNS)
