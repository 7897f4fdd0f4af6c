"""SPDX licence expressions, as license_expression parses and joins them.

Its licence list knows SPDX's licences and exceptions; the exceptions and LicenseRefs that the
parts' notices and copyright files name beside them are added as the readers meet them.
"""

from __future__ import annotations

import license_expression
from license_expression import LicenseSymbol, LicenseWithExceptionSymbol

licensing = license_expression.get_spdx_licensing()

# The exceptions that SPDX's list in license_expression lacks, and which the notices name.
_EXCEPTIONS = ("GCC-exception-2.0-note",)

# The SPDX names of the Debian licence names in the copyright files of the packages linked in.
_DEBIAN_NAMES = {
    "BSD-2-clause-NetBSD": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause",
    "BSD-3-clause-Lockless": "BSD-3-Clause",
    "BSD-3-clause-MinGW-w64": "BSD-3-Clause",
    "GPL-2+": "GPL-2.0-or-later",
    "GPL-3+": "GPL-3.0-or-later",
    "ISC": "ISC",
    "LGPL-2+": "LGPL-2.0-or-later",
    "LGPL-2.1+": "LGPL-2.1-or-later",
    "ZPL-2.1": "ZPL-2.1",
    "Zlib": "Zlib",
    "expat": "MIT",
    "Cygwin": "LicenseRef-Cygwin",
    "David-Gay": "LicenseRef-David-Gay",
    "Keith-Marshall": "LicenseRef-Keith-Marshall",
    "Lucent": "LicenseRef-Lucent",
    "Permissive-Sun": "LicenseRef-Permissive-Sun",
    "public-domain": "LicenseRef-public-domain",
    "public-domain-Vizzini": "LicenseRef-public-domain-Vizzini",
}


class UnknownLicence(ValueError):
    """A licence name or expression that no SPDX identifier is known for."""


def symbol(identifier: str) -> LicenseSymbol:
    """The licence or exception IDENTIFIER: SPDX's, one added here, or a LicenseRef."""
    known = licensing.known_symbols.get(identifier)
    if known is not None:
        return known
    if identifier in _EXCEPTIONS:
        return LicenseSymbol(identifier, is_exception=True)
    if identifier.startswith("LicenseRef-"):
        return LicenseSymbol(identifier)
    raise UnknownLicence(f"{identifier} is no SPDX licence, exception or LicenseRef")


def parse(text: str):
    """The expression TEXT, whose every identifier is SPDX's, or one that symbol() knows."""
    try:
        parsed = licensing.parse(text, validate=False)
    except license_expression.ExpressionError as error:
        raise UnknownLicence(f"{text}: {error}") from error
    return _known(parsed)


def _known(expression):
    if isinstance(expression, LicenseWithExceptionSymbol):
        return with_exception(_known(expression.license_symbol), expression.exception_symbol.key)
    if isinstance(expression, LicenseSymbol):
        return symbol(expression.key)
    return expression.__class__(*(_known(arg) for arg in expression.args))


def with_exception(licence, exception: str):
    """LICENCE (a symbol) WITH the exception EXCEPTION."""
    exception_symbol = symbol(exception)
    if not exception_symbol.is_exception:
        exception_symbol = LicenseSymbol(exception, is_exception=True)
    return LicenseWithExceptionSymbol(licence, exception_symbol)


def terms(expression) -> list:
    """The terms that AND joins in EXPRESSION: each a licence, one WITH an exception, or an OR."""
    if isinstance(expression, licensing.AND):
        return [term for arg in expression.args for term in terms(arg)]
    return [expression]


def render(expression) -> str:
    """EXPRESSION as the documents write it: an OR in parentheses, wherever it stands."""
    if isinstance(expression, licensing.AND):
        return " AND ".join(render(arg) for arg in expression.args)
    if isinstance(expression, licensing.OR):
        return "(" + " OR ".join(render(arg) for arg in expression.args) + ")"
    return expression.render()


def all_of(expressions):
    """The one expression of all that EXPRESSIONS name: each term once, in their written order.

    Nothing is simplified: (MIT OR ISC) AND MIT stays so.
    """
    unique = {render(term): term for expression in expressions for term in terms(expression)}
    if not unique:
        return None
    ordered = [unique[key] for key in sorted(unique)]
    return ordered[0] if len(ordered) == 1 else licensing.AND(*ordered)


def identifiers(expression) -> list[str]:
    """Each licence and exception identifier that EXPRESSION names, once, in their order."""
    found: list[str] = []
    for item in licensing.license_symbols(expression, unique=False, decompose=True):
        if item.key not in found:
            found.append(item.key)
    return found


def exceptions_and_references(expression) -> list[str]:
    """The exceptions and LicenseRefs that EXPRESSION names, whose texts a document gives."""
    return [
        key
        for key in identifiers(expression)
        if key.startswith("LicenseRef-") or symbol(key).is_exception
    ]


def from_debian(field: str):
    """The expression of a copyright file's License field, which names Debian's licences."""
    words = field.split()
    spdx = []
    for word in words:
        if word in ("and", "or"):
            spdx.append(word.upper())
        elif word in _DEBIAN_NAMES:
            spdx.append(_DEBIAN_NAMES[word])
        else:
            raise UnknownLicence(
                f"no SPDX name is known for the Debian licence {word}: add it to licences.py"
            )
    return parse(" ".join(spdx))


def debian_name(identifier: str) -> list[str]:
    """The Debian licence names whose SPDX name is IDENTIFIER."""
    return [name for name, spdx in _DEBIAN_NAMES.items() if spdx == identifier]
