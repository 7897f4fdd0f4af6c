"""Tells whether the Python that runs it imports what cmake/release_facts and the release
checks use of Debian's own modules: it exits 0 where it does, else prints the Debian package of
each that it lacks, one a line, and exits 1. Where the python3 first on the PATH is another
Python, it imports none of them."""

import importlib
import sys

# What is used of each module, and the Debian package that installs it.
NEEDED = (("debian.copyright", "Copyright", "python3-debian"),
          ("license_expression", "get_spdx_licensing", "python3-license-expression"))

lacks = []
for module, name, package in NEEDED:
    try:
        getattr(importlib.import_module(module), name)
    except (ImportError, AttributeError):
        lacks.append(package)
if lacks:
    sys.exit("\n".join(lacks))
