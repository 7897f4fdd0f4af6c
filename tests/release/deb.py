"""The checks of the Debian package, paridispari_<version>-1_<arch>.deb, that read its
documents, as run.py runs them; deb.sh holds the rest. Each is declared as a test where the
build meets each condition that its line names after "when:", as in linux.sh."""

import os
import re
import subprocess
from pathlib import Path

import bill_of_materials
import build


def _field(deb: Path, name: str) -> str:
    return subprocess.run(["dpkg-deb", "--field", str(deb), name], capture_output=True,
                          text=True, check=True).stdout.strip()


def check_bill_of_materials():
    """The package's own build linked its program, which loads the libraries that it names as
    needed, each from a package that it depends on, with the versions that it depends on."""
    folder = Path(os.environ["FILE"])
    found = sorted(folder.glob("*.deb"))
    assert len(found) == 1, f"expected one .deb in {folder}, found: {found}"
    deb = found[0]
    architecture = _field(deb, "Architecture")
    depends = _field(deb, "Depends").split(", ")
    multiarch = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"],
                               capture_output=True, text=True, check=True).stdout.strip()
    unpacked = Path(os.environ["UNPACKED"])
    dynamic = subprocess.run([os.environ["READELF"], "-d",
                              str(unpacked / "usr/bin/paridispari")], capture_output=True,
                             text=True, check=True).stdout
    externals = set()
    for library in re.findall(r"\(NEEDED\).*\[(.*)\]$", dynamic, re.M):
        holders = subprocess.run(["dpkg-query", "--search", f"*/{multiarch}/{library}"],
                                 capture_output=True, text=True, check=False).stdout
        assert holders, f"no Debian package holds {library}, which the program loads"
        externals.add(holders.splitlines()[0].split(":")[0])
    loaded = []
    for package in sorted(externals):
        versions = [re.fullmatch(rf"{re.escape(package)} \(([<>=]+) (.*)\)", depend)
                    for depend in depends]
        versions = [found for found in versions if found]
        assert versions, f"the package does not depend on {package} with a version"
        relation = {">>": ">", "<<": "<", "=": ""}.get(versions[0].group(1),
                                                       versions[0].group(1))
        loaded.append((f"{package}:{architecture}", relation + versions[0].group(2)))
    work = next(folder.glob(f"paridispari-{os.environ['VERSION']}/obj-*"))
    bill_of_materials.expect_bill_of_materials(build.release(
        deb, _field(deb, "Version"), "usr/bin/paridispari", next(work.glob("paridispari-*.map")),
        loaded, build.cache_tools(work) + ["dh", "dpkg-buildpackage", "dpkg-deb", "gzip"]))
