"""The programs that the readers run, as they are run here: in the C locale, whose words and
order the readers read, whatever the caller's."""

from __future__ import annotations

import os
import subprocess


def run(arguments: list[str], **options) -> subprocess.CompletedProcess:
    """Runs ARGUMENTS as subprocess.run does, with the C locale."""
    return subprocess.run(arguments, env={**os.environ, "LC_ALL": "C"}, **options)
