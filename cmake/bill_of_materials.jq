# Renders the CycloneDX 1.6 bill of materials of one release file from what
# bill_of_materials.cmake found out about it. Each package row is dpkg-query's binary:Package,
# Package, Architecture, Version, source:Package, source:Version and Maintainer, then the
# License lines of its copyright file, if it is in Debian's machine-readable format, joined by |.

# The SPDX names of the Debian licence names in the copyright files of the packages linked in.
def spdx: {
  "BSD-2-clause-NetBSD": "BSD-2-Clause", "BSD-3-clause": "BSD-3-Clause",
  "BSD-3-clause-Lockless": "BSD-3-Clause", "BSD-3-clause-MinGW-w64": "BSD-3-Clause",
  "GPL-2+": "GPL-2.0-or-later", "GPL-3+": "GPL-3.0-or-later", "ISC": "ISC",
  "LGPL-2+": "LGPL-2.0-or-later", "LGPL-2.1+": "LGPL-2.1-or-later", "ZPL-2.1": "ZPL-2.1",
  "expat": "MIT", "Cygwin": "LicenseRef-Cygwin", "David-Gay": "LicenseRef-David-Gay",
  "Keith-Marshall": "LicenseRef-Keith-Marshall", "Lucent": "LicenseRef-Lucent",
  "Permissive-Sun": "LicenseRef-Permissive-Sun", "public-domain": "LicenseRef-public-domain",
  "Zlib": "Zlib",
  "public-domain-Vizzini": "LicenseRef-public-domain-Vizzini"
};
# The licences of the source packages whose copyright files are free text: the GNU C Library's
# LGPL, and GCC's runtime libraries' GPL with the runtime library exception.
def by_source: {
  "glibc": "LGPL-2.1-or-later",
  "gcc-12": "GPL-3.0-or-later WITH GCC-exception-3.1",
  "gcc-12-cross": "GPL-3.0-or-later WITH GCC-exception-3.1",
  "gcc-mingw-w64": "GPL-3.0-or-later WITH GCC-exception-3.1"
};

def rows: split("\n") | map(select(length > 0) | split("\t"));
def purl($name; $arch; $version):
  "pkg:deb/\($distro_id)/\($name)@\($version | @uri)"
  + "?arch=\($arch)&distro=\($distro_id)-\($distro_version)";
# A package row's licence, as one SPDX expression.
def licence:
  if (.[7] // "") == "" then
    by_source[.[4]] // error("no licence is known for the source package \(.[4]), whose "
      + "copyright file is free text: add it to bill_of_materials.jq")
  else
    .[7] | split("|") | map(split(" ") | map(
      if . == "and" then "AND" elif . == "or" then "OR"
      else spdx[.] // error("no SPDX name is known for the Debian licence \(.): add it to "
        + "bill_of_materials.jq") end)
      | if index("OR") then ["(\(join(" ")))"] else map(select(. != "AND")) end)
    | add | unique | join(" AND ")
  end;
def package($description):
  purl(.[1]; .[2]; .[3]) as $purl
  | (.[6] | capture("^(?<name>.*) <(?<email>[^>]*)>$")) as $maintainer
  | {type: "library", "bom-ref": $purl, supplier: {name: $distro_name, url: [$distro_url],
     contact: [$maintainer]}, name: .[1], version: .[3], description: $description,
     scope: "required", licenses: [{expression: licence}], purl: $purl,
     pedigree: {ancestors: [{type: "library", name: .[4], version: .[5],
       purl: purl(.[4]; "source"; .[5])}]}};

(($linked | rows | map(package("Linked statically: the program holds parts of it.")))
  + ($runtimes | rows | map(package("Linked dynamically: the program loads it at run time, "
    + "and the package depends on it."))))
  as $packages
| {
  "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
  bomFormat: "CycloneDX",
  specVersion: "1.6",
  serialNumber: "urn:uuid:\($serial)",
  version: 1,
  metadata: {
    timestamp: ($epoch | tonumber | todate),
    tools: {components: $tools | rows | map({type: "application", name: .[1], version: .[3],
      purl: purl(.[1]; .[2]; .[3])})},
    component: {type: "file", "bom-ref": $file, name: $file, version: $version,
      hashes: [{alg: "SHA-256", content: $file_hash}]}
  },
  components: ([{type: "application", "bom-ref": "paridispari", name: "paridispari",
    version: $version, hashes: [{alg: "SHA-256", content: $program_hash}],
    licenses: [{expression: "MIT"}],
    externalReferences: [{type: "source-distribution", url: $source}],
    evidence: {occurrences: [{location: $program}]}}] + $packages),
  dependencies: [{ref: $file, dependsOn: ["paridispari"]},
    {ref: "paridispari", dependsOn: ($packages | map(.["bom-ref"]))}]
}
