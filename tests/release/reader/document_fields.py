"""Each field that a release file's bill of materials promises, and where one is missing or of
another type, its name and its component's: the document, the release file, the program, each
package that the program links, each of their parts, each file of the release file and each
package that the program loads. The check reads the fields' values only once none is missing,
so that a missing field is named, never met as nothing."""

from __future__ import annotations

import re

_TYPES = {"string": str, "number": (int, float), "array": list, "object": dict,
          "boolean": bool}


def _type(value) -> str:
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "boolean"
    for name, kind in _TYPES.items():
        if isinstance(value, kind):
            return name
    return "null"


def _at(value, path):
    for step in path:
        if isinstance(value, dict) and isinstance(step, str):
            value = value.get(step)
        elif isinstance(value, list) and isinstance(step, int):
            value = value[step] if -len(value) <= step < len(value) else None
        else:
            return None
    return value


def _need(name: str, value, path, kind: str, prefix: str = ""):
    found = _at(value, path)
    if _type(found) != kind:
        yield (f"{name}: {prefix}{'.'.join(map(str, path))} is {_type(found)}, not {kind}")


def _called(component, place: str) -> str:
    if isinstance(component, dict):
        return f"the component {component.get('name') or component.get('bom-ref') or place}"
    return f"the component {place}"


def _hashes(name: str, component):
    yield from _need(name, component, ["hashes"], "array")
    for index, item in enumerate(_at(component, ["hashes"]) or []):
        for key in ("alg", "content"):
            yield from _need(name, item, [key], "string", f"hashes.{index}.")


def _licences(name: str, component, texts: bool = True):
    yield from _need(name, component, ["licenses"], "array")
    for index, licence in enumerate(_at(component, ["licenses"]) or []):
        for key in ("expression", "acknowledgement"):
            yield from _need(name, licence, [key], "string", f"licenses.{index}.")
        details = _at(licence, ["expressionDetails"]) or []
        for other, detail in enumerate(details if isinstance(details, list) else []):
            prefix = f"licenses.{index}.expressionDetails.{other}."
            yield from _need(name, detail, ["licenseIdentifier"], "string", prefix)
            yield from _need(name, detail, ["text", "content"], "string", prefix)
        expression = _at(licence, ["expression"])
        if texts and isinstance(expression, str):
            # A text for every LicenseRef and every exception in the expression.
            named = re.findall(r"LicenseRef-[A-Za-z0-9.-]+", expression)
            named += re.findall(r"WITH ([A-Za-z0-9.-]+)", expression)
            given = {_at(detail, ["licenseIdentifier"]) for detail in details
                     if isinstance(_at(detail, ["text", "content"]), str)}
            for key in dict.fromkeys(named):
                if key not in given:
                    yield (f"{name}: licenses.{index} names {key}, whose text is not in its "
                           "expressionDetails")


def _part(name: str, part):
    """A part that a package gave the program: its name, and its licence or a note that says
    why it has none. The texts of what its licence names are its package's."""
    yield from _need(name, part, ["name"], "string")
    yield from _need(name, part, ["properties"], "array")
    if _at(part, ["licenses"]) is not None:
        yield from _licences(name, part, texts=False)
    elif not any(_at(item, ["name"]) == "paridispari:note"
                 and isinstance(_at(item, ["value"]), str)
                 for item in _at(part, ["properties"]) or []):
        yield f"{name}: has no licenses and no paridispari:note property saying why"


def _package(name: str, package):
    for key in ("type", "bom-ref", "name", "version", "purl", "scope", "description"):
        yield from _need(name, package, [key], "string")
    yield from _need(name, package, ["supplier", "name"], "string")
    yield from _licences(name, package)
    kinds = [_at(licence, ["acknowledgement"]) for licence in _at(package, ["licenses"]) or []]
    for kind, least, most in (("declared", 1, 1), ("concluded", 0, 1)):
        count = kinds.count(kind)
        if count < least or count > most:
            yield (f"{name}: licenses has {count} entries whose acknowledgement is {kind}, not "
                   f"{least}" + ("" if least == most else f" or {most}"))
    yield from _need(name, package, ["components"], "array")
    for part in _at(package, ["components"]) or []:
        yield from _part(f"{name}, its part {_at(part, ['name']) or 'without a name'}", part)
    yield from _need(name, package, ["pedigree", "ancestors"], "array")
    for index, ancestor in enumerate(_at(package, ["pedigree", "ancestors"]) or []):
        prefix = f"pedigree.ancestors.{index}."
        for key in ("type", "name", "version", "purl"):
            yield from _need(name, ancestor, [key], "string", prefix)
        yield from _need(name, ancestor, ["supplier", "name"], "string", prefix)


def missing(bom) -> list[str]:
    """Each field of the document BOM that is missing or of another type, one a line."""
    return list(_missing(bom))


def _missing(bom):
    document = "the document"
    yield from _need(document, bom, ["serialNumber"], "string")
    yield from _need(document, bom, ["version"], "number")
    yield from _need(document, bom, ["metadata", "timestamp"], "string")
    for path in (["metadata", "authors"], ["metadata", "lifecycles"],
                 ["metadata", "tools", "components"], ["formulation"], ["components"],
                 ["dependencies"], ["compositions"]):
        yield from _need(document, bom, path, "array")
    release = _at(bom, ["metadata", "component"]) or {}
    for key in ("name", "version", "purl"):
        yield from _need("the release file", release, [key], "string")
    yield from _hashes("the release file", release)
    yield from _licences("the release file", release)
    yield from _need("the release file", release, ["supplier", "name"], "string")
    tools = [tool for step in _at(bom, ["formulation"]) or [] for tool in
             _at(step, ["components"]) or []]
    tools += _at(bom, ["metadata", "tools", "components"]) or []
    for tool in tools:
        name = _called(tool, "tool")
        for key in ("name", "version", "purl"):
            yield from _need(name, tool, [key], "string")
        yield from _need(name, tool, ["supplier", "name"], "string")
    components = _at(bom, ["components"]) or []
    program = components[0] if components else {}
    yield from _need("the program", program, ["name"], "string")
    yield from _need("the program", program, ["purl"], "string")
    yield from _hashes("the program", program)
    yield from _licences("the program", program)
    yield from _need("the program", program, ["evidence", "occurrences", 0, "location"],
                     "string")
    yield from _need("the program", program, ["components"], "array")
    for package in _at(program, ["components"]) or []:
        yield from _package(_called(package, "linked package"), package)
    for component in components[1:]:
        name = _called(component, "component")
        yield from _need(name, component, ["type"], "string")
        if _at(component, ["type"]) == "file":
            yield from _need(name, component, ["name"], "string")
            yield from _hashes(name, component)
        else:
            yield from _need(name, component, ["isExternal"], "boolean")
            for key in ("name", "purl", "versionRange", "scope", "description"):
                yield from _need(name, component, [key], "string")
            yield from _need(name, component, ["supplier", "name"], "string")
