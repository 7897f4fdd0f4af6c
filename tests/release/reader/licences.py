"""SPDX expressions, as the checks parse them with license_expression: SPDX's licences and
exceptions, and the LicenseRefs and other exceptions that a document gives the texts of."""

from __future__ import annotations

import functools

import license_expression

_licensing = license_expression.get_spdx_licensing()


def known(identifier: str) -> bool:
    """Whether SPDX's list, as license_expression holds it, has IDENTIFIER."""
    return identifier in _licensing.known_symbols


def licensing(exceptions=()) -> license_expression.Licensing:
    """A licensing that knows SPDX's symbols and the EXCEPTIONS, which a document names beside
    its LicenseRefs."""
    return _licensing_of(tuple(sorted(key for key in exceptions
                                      if not key.startswith("LicenseRef-")
                                      and key not in _licensing.known_symbols)))


@functools.lru_cache
def _licensing_of(exceptions: tuple[str, ...]) -> license_expression.Licensing:
    if not exceptions:
        return _licensing
    symbols = list(_licensing.known_symbols.values())
    symbols += [license_expression.LicenseSymbol(key, is_exception=True) for key in exceptions]
    return license_expression.Licensing(symbols)


def terms(expression: str, exceptions=()) -> list[str]:
    """The terms that AND joins in EXPRESSION, each as the documents write it, which must parse
    as SPDX's with the EXCEPTIONS: a LicenseRef is any licence's identifier."""
    parsed = licensing(exceptions).parse(expression, validate=False, strict=True)
    unknown = [key for key in licensing(exceptions).unknown_license_keys(parsed)
               if not key.startswith("LicenseRef-")]
    if unknown:
        raise AssertionError(f"{expression} names {', '.join(unknown)}, which SPDX lacks")
    args = parsed.args if isinstance(parsed, _licensing.AND) else [parsed]
    return [f"({arg.render()})" if isinstance(arg, _licensing.OR) else arg.render()
            for arg in args]


def identifiers(expression: str, exceptions=()) -> list[str]:
    """Every licence, exception and LicenseRef that EXPRESSION names, once each."""
    parsed = licensing(exceptions).parse(expression, validate=False, strict=True)
    return sorted({symbol.key for symbol in licensing(exceptions).license_symbols(
        parsed, unique=True, decompose=True)})
