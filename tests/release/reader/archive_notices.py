"""The notices that a release archive must hold beside its program, by the checks' own reading
of the link and of the parts' sources: each linked package's copyright file and the common
licences that it refers to; the common licence of each licence that a source's notice names;
and the text of each exception and permission that a notice adds, found in the archive by its
words. The bill of materials is read for the parts' source paths alone; its licences are the
bill of materials check's to hold to these readings."""

from __future__ import annotations

import json
import tarfile
import zipfile
from dataclasses import dataclass
from pathlib import Path

import copyright_files
import link_map
import source_notices

# The common licences that a part's licence, by its SPDX identifier, asks the archive to hold.
COMMON_LICENCES = {"BSD-3-Clause": "BSD", "GPL-3.0-or-later": "GPL-3",
                   "LGPL-2.1-or-later": "LGPL-2.1"}


@dataclass(frozen=True)
class Notice:
    """A file of the archive's third-party/ folder: the file that it copies, or where it holds
    a licence text, the words that it must hold."""

    path: str  # in third-party/
    copies: str | None = None
    words: str | None = None


def _members(release: Path) -> dict[str, str]:
    """The text of each file of the archive RELEASE under third-party/licences/, by its name
    there, as Windows text is read: without its byte order mark and CRs."""
    found = {}
    if release.name.endswith(".zip"):
        with zipfile.ZipFile(release) as archive:
            for name in archive.namelist():
                if "/third-party/licences/" in f"/{name}" and not name.endswith("/"):
                    text = archive.read(name).decode("utf-8-sig").replace("\r\n", "\n")
                    found[name.rsplit("/", 1)[1].removesuffix(".txt")] = text
    else:
        with tarfile.open(release) as archive:
            for member in archive.getmembers():
                if "/third-party/licences/" in member.name and member.isfile():
                    text = archive.extractfile(member).read().decode("utf-8")
                    found[member.name.rsplit("/", 1)[1]] = text
    return found


def expected(release: Path, map_path: Path, scratch: Path) -> list[Notice]:
    """The notices that the archive RELEASE, whose program's link the map MAP_PATH gives, must
    hold."""
    link = link_map.read(map_path)
    notices: dict[str, Notice] = {}
    for package in link.packages():
        name = package.split(":")[0]
        copyright_file = copyright_files.CopyrightFile(f"/usr/share/doc/{name}/copyright")
        notices.setdefault(f"{name}/copyright", Notice(f"{name}/copyright",
                                                       copyright_file.path))
        for licence in copyright_file.common_licences():
            path = f"common-licenses/{Path(licence).name}"
            notices.setdefault(path, Notice(path, licence))
    bom = json.loads(Path(f"{release}.cdx.json").read_text(encoding="utf-8"))
    parts = [(package["name"], value) for package in bom["components"][0]["components"]
             for part in package["components"] for item in part["properties"]
             if item["name"] == "paridispari:source" for value in [item["value"]]]
    read = {source for _, source in parts if source.split("/")[0] in ("glibc", "gcc", "bison")}
    files = source_notices.extract(scratch, read | ({"gcc/COPYING.RUNTIME"} if any(
        source.startswith("gcc/") for source in read) else set()))
    readings = source_notices.read({source: files[source] for source in read}, scratch)
    named = set()
    wanted: dict[str, str] = {}
    for source, notice in readings.items():
        if notice.reading not in ("", "UNKNOWN"):
            named.update(notice.reading.split(" AND "))
        if notice.permission is None:
            continue
        if source_notices.RUNTIME_EXCEPTION in notice.permission:
            wanted.setdefault(source_notices.words(files["gcc/COPYING.RUNTIME"].read_text()),
                              source)
        else:
            wanted.setdefault(notice.permission, source)
    for package, source in parts:
        if source.split("/")[0] not in ("glibc", "gcc", "bison"):
            licence = copyright_files.CopyrightFile(
                f"/usr/share/doc/{package}/copyright").licence_of(source)
            named.update(copyright_files.spdx_expression(licence or "").split(" AND "))
    for identifier in sorted(named & COMMON_LICENCES.keys()):
        path = f"common-licenses/{COMMON_LICENCES[identifier]}"
        notices.setdefault(path, Notice(path, f"/usr/share/{path}"))
    held = _members(release)
    for words, source in sorted(wanted.items()):
        found = [name for name, text in held.items() if source_notices.words(text) == words]
        if not found:
            raise AssertionError(f"{release}: no file of third-party/licences/ holds the words "
                                 f"of the permission that the notice of {source} adds: {words}")
        notices.setdefault(f"licences/{found[0]}", Notice(f"licences/{found[0]}", words=words))
    return sorted(notices.values(), key=lambda notice: notice.path)


def expect_held(notices: list[Notice], folder: Path, release: Path) -> None:
    """Fails unless the archive RELEASE's third-party/ folder, unpacked in FOLDER, holds each of
    NOTICES: the file that it copies, byte for byte, as Windows text in a zip; or the words that
    it must, in the text that the bill of materials gives for that licence."""
    windows = release.name.endswith(".zip")
    bom = json.loads(Path(f"{release}.cdx.json").read_text(encoding="utf-8"))
    given = {detail["licenseIdentifier"]: detail["text"]["content"]
             for package in bom["components"][0]["components"] for licence in package["licenses"]
             for detail in licence.get("expressionDetails", [])}

    def as_held(text: bytes) -> bytes:
        return b"\xef\xbb\xbf" + text.replace(b"\n", b"\r\n") if windows else text
    for notice in notices:
        path = folder / (f"{notice.path}.txt" if windows else notice.path)
        held = path.read_bytes()
        if notice.copies is not None:
            if held != as_held(Path(notice.copies).read_bytes()):
                raise AssertionError(f"{path} is not {notice.copies}"
                                     + (" as Windows text" if windows else ""))
        else:
            if source_notices.words(held.decode("utf-8-sig")) != notice.words:
                raise AssertionError(f"{path} does not hold the words: {notice.words}")
            identifier = notice.path.split("/", 1)[1]
            if held != as_held(given.get(identifier, "").encode()):
                raise AssertionError(f"{path} is not the text of {identifier} that "
                                     f"{release.name}.cdx.json gives")
        print(f"{path}: as expected")


def glibc_licences(notices: list[Notice], map_path: Path, release: Path,
                   scratch: Path) -> dict[str, str]:
    """Each licence of what the program holds of glibc, by the checks' own reading of its
    parts' sources, and where the archive holds its text: an identifier that licensecheck reads
    in a notice, and each permission's file, by the words that it holds."""
    link = link_map.read(map_path)
    libc = link.libc_package().split(":")[0]
    bom = json.loads(Path(f"{release}.cdx.json").read_text(encoding="utf-8"))
    sources = {item["value"] for package in bom["components"][0]["components"]
               if package["name"] == libc for part in package["components"]
               for item in part["properties"] if item["name"] == "paridispari:source"}
    readings = source_notices.read(source_notices.extract(scratch, sources), scratch)
    found = {}
    for notice in readings.values():
        for identifier in notice.reading.split(" AND "):
            if identifier in COMMON_LICENCES:
                found[identifier] = f"common-licenses/{COMMON_LICENCES[identifier]}"
        if notice.permission is not None:
            held = [item.path for item in notices if item.words == notice.permission]
            if held:
                found[held[0].split("/", 1)[1]] = held[0]
    return found
