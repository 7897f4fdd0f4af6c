"""The CycloneDX 1.7 bill of materials of a release file, written from facts.json and from what
the release file holds. Its serial number comes from its own content, so that it is the same
bytes wherever the file is made, and a document that differs in any field has another."""

from __future__ import annotations

import hashlib
import json
import os
import re
import time
import urllib.parse
import uuid
from dataclasses import dataclass
from pathlib import Path

import commands
import debian_packages
import facts
import licences

SCHEMA = "http://cyclonedx.org/schema/bom-1.7.schema.json"
_PERSON = re.compile(r"^(?P<name>.*) <(?P<email>[^>]*)>$")
_BUILT_USING = re.compile(r"^(?P<name>[^ ]+) \(= (?P<version>[^)]+)\)")


@dataclass(frozen=True)
class Distribution:
    """The distribution that supplies the packages, as /etc/os-release names it."""

    identifier: str
    version: str
    name: str
    url: str

    @classmethod
    def of_this_machine(cls, path: str = "/etc/os-release") -> Distribution:
        """The distribution of this machine."""
        fields = {}
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                if match := re.match(r'^([A-Z_]+)="?([^"\n]*)', line):
                    fields[match.group(1)] = match.group(2)
        return cls(fields["ID"], fields["VERSION_ID"], fields["NAME"], fields["HOME_URL"])

    def purl(self, name: str, architecture: str, version: str | None) -> str:
        """The canonical package URL of the package NAME: its name and version percent-encoded
        where they hold a character outside the purl specification's permitted ones."""
        at = f"@{version.replace('+', '%2B')}" if version else ""
        return (f"pkg:deb/{self.identifier}/{urllib.parse.quote(name, safe='')}{at}"
                f"?arch={architecture}&distro={self.identifier}-{self.version}")

    def supplier(self, maintainer: str | None = None) -> dict:
        """The distribution as a supplier, with a package's MAINTAINER where one is named."""
        supplier: dict = {"name": self.name, "url": [self.url]}
        if maintainer is not None:
            supplier["contact"] = [_PERSON.match(maintainer).groupdict()]
        return supplier


def sha256(path: Path) -> str:
    """The SHA-256 of the file PATH."""
    with open(path, "rb") as data:
        return hashlib.file_digest(data, "sha256").hexdigest()


def held_files(root: Path) -> list[tuple[str, str]]:
    """Each file under ROOT, by its path there, and its hash, in the order of their paths; a
    .deb's control files are not among them."""
    found = []
    for folder, folders, files in os.walk(root):
        for name in files + [name for name in folders if os.path.islink(Path(folder, name))]:
            path = os.path.relpath(Path(folder, name), root)
            if not path.startswith("DEBIAN/"):
                found.append(path)
    return [(path, sha256(root / path)) for path in sorted(found, key=str.encode)]


def _licences(package: facts.Package) -> list[dict]:
    listed = []
    if package.concluded is not None:
        concluded = {"expression": package.concluded, "acknowledgement": "concluded"}
        if package.texts:
            concluded["expressionDetails"] = [_detail(text) for text in package.texts]
        listed.append(concluded)
    return listed + [{"expression": package.declared, "acknowledgement": "declared"}]


def _detail(text: facts.Text) -> dict:
    return {"licenseIdentifier": text.identifier,
            "text": {"contentType": "text/plain", "content": text.text}}


def _part(part: facts.Part) -> dict:
    component: dict = {"type": "file", "name": part.name}
    if part.licence is not None:
        component["licenses"] = [{"expression": part.licence, "acknowledgement": "concluded"}]
    component["properties"] = [{"name": "paridispari:source", "value": source}
                               for source in part.sources]
    if part.note is not None:
        component["properties"].append({"name": "paridispari:note", "value": part.note})
    return component


def _package(described: facts.Package, distribution: Distribution, glibc_source: str,
             texts_in_copyright_files: bool) -> dict:
    package = described.installed
    purl = distribution.purl(package.name, package.architecture, package.version)
    # Its ancestors: the source package that dpkg names as its source, and the one that
    # Built-Using names, where that is another, as a cross compiler's libraries are built from
    # GCC's.
    ancestors = [{"name": package.source, "version": package.source_version}]
    if (built := _BUILT_USING.match(package.built_using)) and built.groupdict() != ancestors[0]:
        ancestors.append(built.groupdict())
    component = {
        "type": "library", "bom-ref": purl, "supplier": distribution.supplier(package.maintainer),
        "name": package.name, "version": package.version,
        "description": "Linked statically: the program holds parts of it.", "scope": "required",
        "licenses": _licences(described), "purl": purl,
        "pedigree": {"ancestors": [
            {"type": "library", "supplier": distribution.supplier(), "name": ancestor["name"],
             "version": ancestor["version"],
             "purl": distribution.purl(ancestor["name"], "source", ancestor["version"])}
            for ancestor in ancestors]}}
    # The source that its parts' licences were read from, where Debian ships it.
    if described.read_from:
        component["properties"] = [{"name": "paridispari:licences-read-from", "value": value}
                                   for value in described.read_from]
    component["components"] = [_part(part) for part in described.parts]
    # Its source release, for glibc; and where the release file ships no licence texts of its
    # own, as a Debian package does, where they are: the package's copyright file.
    references = []
    if package.source == "glibc" and glibc_source:
        references.append({"type": "source-distribution", "url": glibc_source})
    if texts_in_copyright_files:
        references.append({"type": "license",
                           "url": f"file:///usr/share/doc/{package.name}/copyright"})
    if references:
        component["externalReferences"] = references
    return component


def _tool(package: facts.Installed, distribution: Distribution) -> dict:
    return {"type": "application", "supplier": distribution.supplier(package.maintainer),
            "name": package.name, "version": package.version,
            "purl": distribution.purl(package.name, package.architecture, package.version)}


def _tools(programs: list[str], distribution: Distribution) -> list[dict]:
    """The Debian packages of PROGRAMS, each a tool."""
    names = sorted({debian_packages.owner(program) for program in programs})
    return [_tool(package, distribution) for package in debian_packages.packages(names)]


def deb_dependencies(deb: Path) -> tuple[str, list[tuple[str, str, str]]]:
    """The version of the Debian package DEB, and each package that it depends on, as its
    name, architecture and version range in the purl project's vers syntax."""
    fields = commands.run(["dpkg-deb", "--field", str(deb), "Depends", "Architecture",
                             "Version"], capture_output=True, text=True, check=True).stdout
    values = dict(re.findall(r"^([A-Za-z-]+): (.*)$", fields, re.M))
    depends = []
    for depend in values["Depends"].split(", "):
        match = re.match(r"^([a-z0-9.+-]+)( \(([<>=]+) ([^)]+)\))?$", depend)
        if not match:
            raise SystemExit(f"The package depends on '{depend}', which its bill of materials "
                             "cannot name")
        version_range = "*"
        if match.group(2):
            # dpkg's << and >> are vers's < and >, and its = is vers's plain version.
            relation = {"<<": "<", ">>": ">", "=": ""}.get(match.group(3), match.group(3))
            version_range = relation + match.group(4)
        depends.append((match.group(1), values["Architecture"], version_range))
    return values["Version"], depends


@dataclass(frozen=True)
class Release:
    """The release file that a bill of materials describes."""

    file: Path
    version: str  # the release file's own: the .deb's is the package's
    root: Path  # where it unpacks
    program: str  # the program's path in ROOT
    program_version: str
    source: str  # the name of the source release that the program is built from
    supplier: str  # the maintainer, as debian/control names them
    epoch: int
    glibc_source: str  # the name of the C library's source release, where it holds glibc
    texts_in_copyright_files: bool  # where it ships no licence texts of its own, as a .deb
    externals: tuple[tuple[str, str, str], ...]  # the packages that the program loads
    tools: tuple[str, ...]  # the programs that built it
    makers: tuple[dict, ...]  # the tools that wrote the document, as components


def document(held: facts.Facts, release: Release, distribution: Distribution) -> dict:
    """The bill of materials of RELEASE, which holds what HELD says."""
    author = _PERSON.match(release.supplier).groupdict()
    us = {"name": author["name"], "contact": [author]}
    name = release.file.name
    file_hash = sha256(release.file)
    packages = [_package(package, distribution, release.glibc_source,
                         release.texts_in_copyright_files) for package in held.packages]
    externals = [{"type": "library", "bom-ref": purl, "supplier": distribution.supplier(),
                  "name": package, "isExternal": True, "versionRange": f"vers:deb/{versions}",
                  "scope": "required", "purl": purl,
                  "description": "Loaded at run time from the package that the release file "
                                 "depends on."}
                 for package, architecture, versions in release.externals
                 for purl in [distribution.purl(package, architecture, None)]]
    concluded = licences.all_of([licences.symbol("MIT")] + [
        licences.parse(package.concluded) for package in held.packages if package.concluded])
    texts = {text.identifier: text for package in held.packages for text in package.texts}
    licence = {"expression": licences.render(concluded), "acknowledgement": "concluded"}
    if texts:
        licence["expressionDetails"] = [_detail(texts[key]) for key in sorted(texts)]
    refs = [component["bom-ref"] for component in packages + externals]
    files = held_files(release.root)
    program_hash = dict(files)[release.program]
    bom = {
        "$schema": SCHEMA, "bomFormat": "CycloneDX", "specVersion": "1.7",
        # Filled in from the rest of the document's content.
        "serialNumber": "", "version": 1,
        "metadata": {
            "timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(release.epoch)),
            "authors": [author],
            # The tools that wrote this document; those that built the file are its formulation.
            "tools": {"components": list(release.makers)},
            "lifecycles": [{"phase": "build"}],
            # The release file, under the licences of all that it holds.
            "component": {
                "type": "file", "bom-ref": name, "supplier": us, "name": name,
                "version": release.version, "hashes": [{"alg": "SHA-256", "content": file_hash}],
                "licenses": [licence],
                "purl": f"pkg:generic/paridispari@{release.version}?checksum=sha256:{file_hash}"}},
        "formulation": [{"components": _tools(list(release.tools), distribution)}],
        # The files that the release file holds, the program with what it links among them,
        # and what the program loads from outside it.
        "components": [{
            "type": "application", "bom-ref": "paridispari", "supplier": us,
            "name": "paridispari", "version": release.program_version,
            "purl": f"pkg:generic/paridispari@{release.program_version}",
            "hashes": [{"alg": "SHA-256", "content": program_hash}],
            "licenses": [{"expression": "MIT", "acknowledgement": "declared"}],
            "externalReferences": [{"type": "source-distribution", "url": release.source}],
            "evidence": {"occurrences": [{"location": release.program}]},
            "components": packages}]
        + [{"type": "file", "bom-ref": path, "name": path,
            "hashes": [{"alg": "SHA-256", "content": digest}]}
           for path, digest in files if path != release.program]
        + externals,
        "dependencies": [{"ref": name, "dependsOn": ["paridispari"]},
                         {"ref": "paridispari", "dependsOn": refs}]
        + [{"ref": ref, "dependsOn": []} for ref in refs],
        # The release file's files, the program's packages and each linked package's parts are
        # all listed, and what the program holds and loads is all in the link; what those
        # packages depend on, not.
        "compositions": [
            {"aggregate": "complete",
             "assemblies": [name, "paridispari"] + [package["bom-ref"] for package in packages],
             "dependencies": [name, "paridispari"]},
            {"aggregate": "unknown", "dependencies": refs}]}
    # The serial number is the name-based UUID, in the URL namespace, of the document's content
    # without it, its keys sorted, on one line.
    content = json.dumps({key: value for key, value in bom.items() if key != "serialNumber"},
                         sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    bom["serialNumber"] = f"urn:uuid:{uuid.uuid5(uuid.NAMESPACE_URL, content)}"
    return bom


def write(bom: dict, path: Path) -> None:
    """Writes the document BOM to PATH."""
    path.write_text(json.dumps(bom, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
