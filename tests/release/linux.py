"""The checks of a Linux archive, paridispari-<version>-Linux-<processor>.tar.gz, that read its
documents, as run.py runs them; linux.sh holds the rest. Each is declared as a test where the
build meets each condition that its line names after "when:", as in linux.sh."""

import os
from pathlib import Path

import bill_of_materials
import build


def check_bill_of_materials():
    file = Path(os.environ["FILE"])
    bill_of_materials.expect_bill_of_materials(build.release(
        file, os.environ["VERSION"], f"{build.name_of(file)}/bin/paridispari",
        Path(os.environ["MAP"]), [],
        build.cache_tools(Path(os.environ["BUILD_DIR"])) + ["tar", "gzip"]))
