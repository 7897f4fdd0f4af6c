"""The check of a release file's bill of materials: each field held to the build by the checks'
own reading of the link, Debian's database, the copyright files and the parts' sources."""

from __future__ import annotations

import hashlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid
from dataclasses import dataclass, field
from pathlib import Path

import copyright_files
import document_fields
import licences
import link_map
import packages
import release_files
import source_notices

DESCRIPTION = "Linked statically: the program holds parts of it."
LOADED = "Loaded at run time from the package that the release file depends on."


def fail(message: str):
    raise AssertionError(message)


def expect_equal(expected, found, what: str) -> None:
    """Fails, naming WHAT, unless FOUND is EXPECTED."""
    if expected != found:
        fail(f"{what}: expected {expected}, found {found}")


def expect_same_lists(expected, found, what: str) -> None:
    """Fails unless the lists are the same, naming what each alone holds."""
    expected, found = sorted(expected), sorted(found)
    if expected != found:
        lost = [item for item in expected if item not in found]
        more = [item for item in found if item not in expected]
        fail(f"{what}: expected also {lost}, found also {more}")


def sha256(path: Path) -> str:
    with open(path, "rb") as data:
        return hashlib.file_digest(data, "sha256").hexdigest()


@dataclass(frozen=True)
class Distribution:
    """The distribution that supplies the packages, as /etc/os-release names it."""

    identifier: str
    version: str
    name: str
    url: str

    @classmethod
    def here(cls) -> Distribution:
        fields = dict(re.findall(r'^([A-Z_]+)="?([^"\n]*)"?$',
                                 Path("/etc/os-release").read_text(), re.M))
        return cls(fields["ID"], fields["VERSION_ID"], fields["NAME"], fields["HOME_URL"])

    def purl(self, name: str, architecture: str, version: str | None) -> str:
        """The canonical purl of a Debian package: a + of its name or version as %2B, as the
        purl specification writes every character outside its permitted ones."""
        version = f"@{version.replace('+', '%2B')}" if version else ""
        return (f"pkg:deb/{self.identifier}/{name.replace('+', '%2B')}{version}"
                f"?arch={architecture}&distro={self.identifier}-{self.version}")

    def supplier(self, maintainer: str | None = None) -> dict:
        found: dict = {"name": self.name, "url": [self.url]}
        if maintainer is not None:
            name, email = re.fullmatch(r"(.*) <([^>]*)>", maintainer).groups()
            found["contact"] = [{"name": name, "email": email}]
        return found


@dataclass
class Release:
    """What the build knows of a release file and its program."""

    file: Path  # the release file
    version: str  # the release file's version
    program: str  # the program's path in it
    link_map: Path
    externals: list[tuple[str, str]]  # each package:arch that the program loads, and its range
    tools: list[str]  # the programs that built it
    makers: list[str]  # the programs and modules that wrote the document
    kind: str
    program_version: str
    epoch: int
    glibc_version: str
    maintainer: str  # debian/control's
    licence: str  # the program's own, as LICENSE names it
    scratch: Path  # the check's own folder
    sources: Path  # where the checks of the build take the parts' sources to
    # What the check reads as it goes: the document, the program's hash in the release file,
    # the link, and the purls of the packages that the program links and loads.
    bom: dict = field(default_factory=dict)
    program_hash: str = ""
    link: link_map.Link | None = None
    linked_refs: list[str] = field(default_factory=list)
    external_refs: list[str] = field(default_factory=list)


def expect_bill_of_materials(release: Release) -> None:
    """Fails unless the bill of materials beside the release file says all it should."""
    path = Path(f"{release.file}.cdx.json")
    release_files.expect_published(path)
    release.bom = json.loads(path.read_text(encoding="utf-8"))
    problems = document_fields.missing(release.bom)
    if problems:
        fail(f"{path}: these fields are missing or of another type:\n" + "\n".join(problems))
    for expect in (_expect_document, _expect_files, _expect_program, _expect_packages,
                   _expect_parts, _expect_release_licence, _expect_externals, _expect_tools,
                   _expect_dependencies, _expect_purls):
        try:
            expect(release)
        except AssertionError as error:
            raise AssertionError(f"{path}: {error}") from None
    print(f"{path}: every field as the build made it")


def _us(release: Release) -> dict:
    name, email = re.fullmatch(r"(.*) <([^>]*)>", release.maintainer).groups()
    return {"name": name, "contact": [{"name": name, "email": email}]}


def _expect_document(release: Release) -> None:
    bom = release.bom
    content = json.dumps({key: value for key, value in bom.items() if key != "serialNumber"},
                         sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    name, email = re.fullmatch(r"(.*) <([^>]*)>", release.maintainer).groups()
    expect_fields("the document, dated by the release, its serial number from its content", bom, {
        "$schema": "http://cyclonedx.org/schema/bom-1.7.schema.json", "bomFormat": "CycloneDX",
        "specVersion": "1.7", "version": 1,
        "serialNumber": f"urn:uuid:{uuid.uuid5(uuid.NAMESPACE_URL, content)}",
        "metadata.timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(release.epoch)),
        "metadata.authors": [{"name": name, "email": email}],
        "metadata.lifecycles": [{"phase": "build"}]})
    file_hash = sha256(release.file)
    expect_fields("the release file that it describes", bom["metadata"]["component"], {
        "type": "file", "bom-ref": release.file.name, "name": release.file.name,
        "version": release.version, "hashes": [{"alg": "SHA-256", "content": file_hash}],
        "purl": f"pkg:generic/paridispari@{release.version}?checksum=sha256:{file_hash}",
        "supplier": _us(release)})


def expect_fields(what: str, component: dict, expected: dict) -> None:
    """Fails unless each field of COMPONENT that EXPECTED names by its path (a.b) is its value
    there, naming WHAT and the field."""
    for path, value in expected.items():
        found = component
        for step in path.split("."):
            found = found.get(step) if isinstance(found, dict) else None
        expect_equal(value, found, f"{what}: its {path}")


def _held(release: Release) -> dict[str, str]:
    """Each file that the release file holds, unpacked, by its path and its SHA-256."""
    into = release.scratch / "held"
    release_files.unpack(release.file, into)
    found = {}
    for folder, _, files in os.walk(into):
        for name in files:
            path = Path(folder, name)
            found[str(path.relative_to(into))] = sha256(path)
    return found


def _expect_files(release: Release) -> None:
    held = _held(release)
    program = release.bom["components"][0]
    listed = {program["evidence"]["occurrences"][0]["location"]: program["hashes"][0]["content"]}
    listed.update({component["name"]: component["hashes"][0]["content"]
                   for component in release.bom["components"] if component["type"] == "file"})
    expect_same_lists([f"{path} {digest}" for path, digest in held.items()],
                      [f"{path} {digest}" for path, digest in listed.items()],
                      f"the files that {release.file.name} holds")
    release.program_hash = held[release.program]


def _expect_program(release: Release) -> None:
    version = release.program_version
    expect_fields("the program", release.bom["components"][0], {
        "type": "application", "bom-ref": "paridispari", "name": "paridispari",
        "version": version, "purl": f"pkg:generic/paridispari@{version}",
        "hashes": [{"alg": "SHA-256", "content": release.program_hash}],
        "licenses": [{"expression": release.licence, "acknowledgement": "declared"}],
        "externalReferences": [{"type": "source-distribution",
                                "url": f"paridispari-{version}.tar.gz"}],
        "evidence.occurrences": [{"location": release.program}], "supplier": _us(release)})


def _expect_packages(release: Release) -> None:
    """Each package that the link took a part of, at the version installed, with its sources:
    the one that dpkg names, then the one that its Built-Using names, where that is another."""
    distribution = Distribution.here()
    release.link = link_map.read(release.link_map)
    expected = []
    for package in release.link.packages():
        fields = packages.installed(package)
        ancestors = [(fields["source:Package"], fields["source:Version"])]
        built = re.match(r"^([^ ]+) \(= ([^)]+)\)", fields["Built-Using"])
        if built and built.groups() != ancestors[0]:
            ancestors.append(built.groups())
        purl = distribution.purl(fields["Package"], fields["Architecture"], fields["Version"])
        release.linked_refs.append(purl)
        references = []
        if fields["source:Package"] == "glibc":
            references.append({"type": "source-distribution",
                               "url": f"glibc-{release.glibc_version}-source.tar"})
        if release.kind == "deb":
            # A Debian package ships no licence texts of its own: its document says where they
            # are.
            references.append({"type": "license", "url":
                               f"file:///usr/share/doc/{fields['Package']}/copyright"})
        expected.append({
            "purl": purl, "bom-ref": purl, "type": "library", "name": fields["Package"],
            "version": fields["Version"], "scope": "required", "description": DESCRIPTION,
            "supplier": distribution.supplier(fields["Maintainer"]),
            "pedigree.ancestors": [{"type": "library", "name": name, "version": version,
                                    "purl": distribution.purl(name, "source", version),
                                    "supplier": distribution.supplier()}
                                   for name, version in ancestors],
            "externalReferences": references})
    found = {package["name"]: package for package in release.bom["components"][0]["components"]}
    expect_same_lists([package["name"] for package in expected], list(found),
                      "the packages that the program links")
    for package in expected:
        component = found[package["name"]]
        listed = dict(component, **{
            "pedigree.ancestors": [{key: ancestor.get(key) for key in
                                    ("type", "name", "version", "purl", "supplier")}
                                   for ancestor in component["pedigree"]["ancestors"]],
            "externalReferences": component.get("externalReferences", [])})
        for key, value in package.items():
            expect_equal(value, listed.get(key), f"the component {package['name']}: its {key}")


def _expect_parts(release: Release) -> None:
    """Each part that the map lists, under its package, each with a licence that the check
    reads in the part's sources itself, or a note that says why it has none; each package's
    concluded licence is its parts', and its declared licence its copyright file's."""
    components = release.bom["components"][0]["components"]
    expect_same_lists([f"{release.link.holders[taken.archive].split(':')[0]}|{taken.name}"
                       for taken in release.link.taken],
                      [f"{package['name']}|{part['name']}" for package in components
                       for part in package["components"]],
                      "the parts that the map lists")
    taken = {taken.name: taken for taken in release.link.taken}
    sources = {value for package in components for part in package["components"]
               for value in _property(part, "paridispari:source")
               if value.split("/")[0] in ("glibc", "gcc", "bison")}
    files = source_notices.extract(release.sources, sources)
    notices = source_notices.read(files, release.sources)
    files_of = source_notices.packages_of(files)
    for package in components:
        # The Debian packages whose files the parts' sources were read in, by their trees.
        trees = sorted({source.split("/")[0] for part in package["components"]
                        for source in _property(part, "paridispari:source")} & set(files_of))
        expect_equal([files_of[tree] for tree in trees],
                     [item["value"] for item in package.get("properties", [])
                      if item["name"] == "paridispari:licences-read-from"],
                     f"the component {package['name']}: its paridispari:licences-read-from")
        expect_equal(len(package.get("properties", [])), len(trees),
                     f"the component {package['name']}: the number of its properties")
        copyright_file = copyright_files.CopyrightFile(
            f"/usr/share/doc/{package['name']}/copyright")
        declared = copyright_file.declared()
        texts = _texts(package)
        for part in package["components"]:
            where = f"the component {package['name']}: its part {part['name']}"
            try:
                _expect_part(part, texts, notices, copyright_file, declared,
                             taken[part["name"]])
            except AssertionError as error:
                raise AssertionError(f"{where}: {error}") from None
        concluded = sorted({term for part in package["components"]
                            for licence in part.get("licenses", [])
                            for term in licences.terms(licence["expression"], texts)})
        expect_equal(" AND ".join(concluded) or None, _licence(package, "concluded"),
                     f"the component {package['name']}: its concluded licence, by its parts'")
        expect_equal(declared, _licence(package, "declared"),
                     f"the component {package['name']}: its declared licence, by its "
                     "copyright file")
        if package["name"].startswith("mingw-w64-"):
            # The MinGW-w64 runtime that a Windows program holds is under no GPL and no LGPL,
            # by identifier or by text.
            named = [key for key in licences.identifiers(_licence(package, "concluded"), texts)
                     if "GPL" in key] + [key for key, text in texts.items()
                                         if "General Public License" in text]
            if named:
                fail(f"the component {package['name']}: the MinGW-w64 runtime's concluded "
                     f"licence names a GPL or an LGPL: {named}")
        for key, text in texts.items():
            if key.startswith("LicenseRef-") and not key.endswith("-permission"):
                expect_equal(copyright_file.licence_text(key.removeprefix("LicenseRef-")), text,
                             f"the component {package['name']}: the text of its licence {key}, "
                             "by 'License: " + key.removeprefix("LicenseRef-")
                             + "' in its copyright file")
        _expect_note_text(package, texts, release)


def _property(part: dict, name: str) -> list[str]:
    return [item["value"] for item in part["properties"] if item["name"] == name]


def _licence(package: dict, acknowledgement: str) -> str | None:
    found = [licence["expression"] for licence in package["licenses"]
             if licence["acknowledgement"] == acknowledgement]
    return found[0] if found else None


def _texts(package: dict) -> dict[str, str]:
    """The text of each exception and LicenseRef that the package's concluded licence names."""
    return {detail["licenseIdentifier"]: detail["text"]["content"]
            for licence in package["licenses"] for detail in licence.get("expressionDetails", [])}


def _expect_part(part: dict, texts: dict[str, str], notices: dict, copyright_file,
                 declared: str | None, taken: link_map.Taken) -> None:
    sources = _property(part, "paridispari:source")
    notes = _property(part, "paridispari:note")
    expect_equal("file", part.get("type"), "its type")
    expect_equal(["concluded"] * len(part.get("licenses", [])),
                 [licence.get("acknowledgement") for licence in part.get("licenses", [])],
                 "the acknowledgement of its licence")
    if not part.get("licenses"):
        if not notes:
            fail("it has no licence and no note that says why")
        return
    expression = part["licenses"][0]["expression"]
    if not sources:
        # A package that no reader knows: its copyright file's licence for it as a whole.
        expect_equal(declared, expression, "its licence, with no source, by its copyright file")
        if not notes or "copyright file" not in notes[0]:
            fail("its licence, with no source, has no note saying where it came from")
        return
    if sources[0].split("/")[0] not in ("glibc", "gcc", "bison"):
        # A MinGW-w64 part: the licence of its path by the package's copyright file.
        path = debug_path(taken)
        expect_equal(sources, [path], "its source, by its debug information")
        expect_equal(copyright_files.spdx_expression(copyright_file.licence_of(path) or ""),
                     expression, f"its licence, built from {path}, by its copyright file")
        return
    terms = licences.terms(expression, texts)
    identifiers = [term.split(" WITH ")[-1] for term in terms
                   if " WITH " in term or term.startswith("LicenseRef-")]
    read_in = []
    for source in sources:
        notice = notices[source]
        if source_notices.PERMISSION.search(notice.words):
            # Each permission that a source's notice adds is the part's, by its words.
            if not any(_text_words(key, texts) in notice.words for key in identifiers):
                fail(f"it leaves out the permission that the notice of {source} adds to its "
                     "licence")
        if not notice.reading:
            fail(f"licensecheck read nothing in {source}")
        if notice.reading == "UNKNOWN":
            continue
        read_in += licences.terms(notice.reading)
        for term in licences.terms(notice.reading):
            if not any(term == found.split(" WITH ")[0] for found in terms):
                fail(f"it leaves out {term}, which licensecheck reads in {source}")
    for term in terms:
        base = term.split(" WITH ")[0]
        if not term.startswith("LicenseRef-") and read_in and base not in read_in:
            fail(f"it has the licence {base}, which licensecheck reads in none of {sources}")
        if " WITH " not in term and not term.startswith("LicenseRef-"):
            continue
        key = term.split(" WITH ")[-1]
        if key not in texts:
            fail(f"the package has no text of {key}")
        text = _text_words(key, texts)
        if read_in and not any(text in notices[source].words for source in sources):
            fail(f"the text of {key} is in none of its sources, {sources}")


def _text_words(key: str, texts: dict[str, str]) -> str:
    """The words that name the exception or LicenseRef KEY in a notice: GCC's runtime library
    exception, by its name; the others, by their texts."""
    if key == "GCC-exception-3.1" and key in texts:
        return source_notices.RUNTIME_EXCEPTION
    return source_notices.words(texts.get(key, "")) or "\0"


def _expect_note_text(package: dict, texts: dict[str, str], release: Release) -> None:
    """glibc's permission to link its start files: its text is both paragraphs of crti.S's
    permission, as the check reads them there."""
    if "GCC-exception-2.0-note" not in texts:
        return
    files = source_notices.extract(release.sources, {"glibc/sysdeps/x86_64/crti.S"})
    text = files["glibc/sysdeps/x86_64/crti.S"].read_text()
    found = re.search(r"^[^\n]*In addition to the permissions.*?^ *exception\.$", text,
                      re.M | re.S)
    paragraphs = [source_notices.words(paragraph)
                  for paragraph in re.split(r"\n\s*\n", found.group(0))]
    expect_equal("\n\n".join(paragraphs) + "\n", texts["GCC-exception-2.0-note"],
                 f"the component {package['name']}: the text of glibc's permission to link, "
                 "by crti.S's")


def debug_path(taken: link_map.Taken) -> str:
    """The path in MinGW-w64's source that the part was built from, as the debug information of
    its first compilation unit names it."""
    with tempfile.TemporaryDirectory() as scratch:
        part = Path(scratch, "part.o")
        if taken.member:
            part.write_bytes(subprocess.run(["ar", "p", taken.archive, taken.member],
                                            capture_output=True, check=True).stdout)
        else:
            part.write_bytes(Path(taken.archive).read_bytes())
        listing = subprocess.run(["objdump", "--dwarf=info", str(part)], capture_output=True,
                                 text=True, check=False).stdout
    named = re.search(r"DW_AT_name.*: (.*)$", listing, re.M)
    return re.sub(r"^\./", "", named.group(1)) if named else ""


def _expect_release_licence(release: Release) -> None:
    """The release file, under the licences of paridispari and of all that its program
    holds."""
    packages_ = release.bom["components"][0]["components"]
    texts = {key: value for package in packages_ for key, value in _texts(package).items()}
    concluded = {release.licence} | {term for package in packages_
                                     if _licence(package, "concluded")
                                     for term in licences.terms(_licence(package, "concluded"),
                                                                texts)}
    licence = release.bom["metadata"]["component"]["licenses"]
    expect_equal(" AND ".join(sorted(concluded)), ",".join(item["expression"]
                                                          for item in licence),
                 "the release file's licence")
    expect_equal("concluded", licence[0]["acknowledgement"],
                 "the release file's licence: its acknowledgement")
    details = {}
    for package in packages_:
        for item in package["licenses"]:
            for detail in item.get("expressionDetails", []):
                details.setdefault(detail["licenseIdentifier"], detail)
    expect_equal([details[key] for key in sorted(details)],
                 licence[0].get("expressionDetails", []),
                 "the release file's licence texts, by those of its packages' licences")


def _expect_externals(release: Release) -> None:
    distribution = Distribution.here()
    expected = []
    for package, versions in release.externals:
        name, architecture = package.split(":")
        purl = distribution.purl(name, architecture, None)
        expected.append([purl, purl, "library", name, True, f"vers:deb/{versions}", "required",
                         LOADED, distribution.supplier()])
    found = [[component["purl"], component["bom-ref"], component["type"], component["name"],
              component["isExternal"], component["versionRange"], component["scope"],
              component["description"], component["supplier"]]
             for component in release.bom["components"] if component.get("isExternal")]
    expect_equal(sorted(map(json.dumps, expected)), sorted(map(json.dumps, found)),
                 "the packages that the program loads")
    release.external_refs = [item[0] for item in expected]


def _tools_of(files: list[str], distribution: Distribution) -> list[str]:
    found = []
    for package in sorted({packages.owner(os.path.realpath(shutil.which(file) or file))
                           for file in files}):
        fields = packages.installed(package)
        found.append(json.dumps([
            distribution.purl(fields["Package"], fields["Architecture"], fields["Version"]),
            "application", fields["Package"], fields["Version"],
            distribution.supplier(fields["Maintainer"]), None]))
    return found


def _expect_tools(release: Release) -> None:
    """The tools that built the release file, and those that wrote the document: the program of
    the sources, supplied by us, and the packages of CMake, of the Python that ran it and of its
    modules, each at the version installed, supplied by Debian and its maintainer."""
    distribution = Distribution.here()

    def listed(components):
        return [json.dumps([tool["purl"], tool["type"], tool["name"], tool["version"],
                            tool["supplier"], tool.get("description")]) for tool in components]
    expect_same_lists(_tools_of(release.tools, distribution),
                      listed(tool for step in release.bom["formulation"]
                             for tool in step["components"]),
                      "the tools that built it, in its formulation")
    ours = json.dumps([f"pkg:generic/paridispari@{release.program_version}#cmake/release_facts",
                       "application", "paridispari", release.program_version, _us(release),
                       "cmake/release_facts, of the program's sources, which read its link and "
                       "wrote this document"])
    expect_same_lists([ours] + _tools_of(release.makers, distribution),
                      listed(release.bom["metadata"]["tools"]["components"]),
                      "the tools that wrote it")


def _expect_dependencies(release: Release) -> None:
    """What each component depends on: the file on the program, the program on every package,
    each package on what the link does not tell, and so a list of its own that is not known
    complete; the lists of the file's files, the program's packages and each linked package's
    parts are."""
    linked = sorted(release.linked_refs)
    refs = sorted(linked + release.external_refs)
    name = release.file.name
    expected = [f"{name} -> paridispari", f"paridispari -> {' '.join(refs)}"]
    expected += [f"{ref} -> " for ref in refs]
    expect_same_lists(expected, [f"{item['ref']} -> {' '.join(sorted(item['dependsOn']))}"
                                 for item in release.bom["dependencies"]], "the dependencies")
    expect_equal([["complete", [name, "paridispari"] + linked, sorted([name, "paridispari"])],
                  ["unknown", [], refs]],
                 [[item["aggregate"], item.get("assemblies", []), sorted(item["dependencies"])]
                  for item in release.bom["compositions"]], "the compositions")


def _expect_purls(release: Release) -> None:
    """Every purl as the purl specification writes it: its permitted characters, and the rest
    percent-encoded."""
    def purls(value):
        if isinstance(value, dict):
            for key, item in value.items():
                if key == "purl":
                    yield item
                else:
                    yield from purls(item)
        elif isinstance(value, list):
            for item in value:
                yield from purls(item)
    wrong = [purl for purl in purls(release.bom)
             if not re.fullmatch(r"pkg:[a-z]*/[A-Za-z0-9.~_%:/@?=&#-]*", purl)]
    if wrong:
        fail(f"these purls hold characters that the purl specification percent-encodes: "
             f"{wrong}")
