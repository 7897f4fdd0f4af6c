#!/usr/bin/env bash
# Runs the unit tests of one reader of cmake/release_facts, as CTest runs them: `run.sh READER`,
# with the Python that imports Debian's modules (run.py says how they end).
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/helpers.sh
source "$here/../helpers.sh"
python=$(checks_python)
exec "$python" -B -E -s "$here/run.py" "$1"
