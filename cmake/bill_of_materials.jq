# Renders the CycloneDX 1.7 bill of materials of one release file from what
# bill_of_materials.cmake found out about it. Each package row is dpkg-query's binary:Package,
# Package, Architecture, Version, source:Package, source:Version, Maintainer and Built-Using, then
# the name of the named argument that holds its copyright file. Each external row is a package
# that the program loads, its architecture, and the versions that the release file depends on.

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
# LGPL, its start files' also with glibc's permission to link them into any program (read from
# crti.S, whose words are SPDX's GCC-exception-2.0-note), and GCC's runtime libraries' GPL with the
# runtime library exception.
def by_source: {
  "glibc": "LGPL-2.1-or-later AND LGPL-2.1-or-later WITH GCC-exception-2.0-note",
  "gcc-12": "GPL-3.0-or-later WITH GCC-exception-3.1",
  "gcc-12-cross": "GPL-3.0-or-later WITH GCC-exception-3.1",
  "gcc-mingw-w64": "GPL-3.0-or-later WITH GCC-exception-3.1"
};
# Whether the Files pattern of a copyright file names PATH: its * and ? match any characters.
def names($path):
  ("^" + (gsub("(?<c>[.+^$(){}|\\[\\]\\\\])"; "\\\(.c)") | gsub("[*]"; ".*")
    | gsub("[?]"; ".")) + "$") as $pattern
  | $path | test($pattern);

def rows: split("\n") | map(select(length > 0) | split("\t"));
def supplier: {name: $distro_name, url: [$distro_url]};
# A package URL in its canonical form, as the purl specification writes it: the name and the
# version percent-encoded where they hold a character outside its permitted ones (a + as %2B).
def purl($name; $arch; $version):
  "pkg:deb/\($distro_id)/\($name | @uri)"
  + (if $version then "@\($version | gsub("[+]"; "%2B"))" else "" end)
  + "?arch=\($arch)&distro=\($distro_id)-\($distro_version)";
# The stanzas of a machine-readable copyright file, each as its fields' first lines and texts.
def stanzas:
  split("\n\n") | map(split("\n") | map(select(length > 0)) | reduce .[] as $line ({};
    if $line | test("^[A-Za-z-]+:") then
      ($line | capture("^(?<field>[A-Za-z-]+): *(?<value>.*)$")) as $f
      | .[$f.field] = $f.value | .last = $f.field
    elif .last then .["\(.last)-text"] += "\($line | sub("^ \\.?"; ""))\n"
    else . end));
# A package row's licence, as one SPDX expression, and the text of each LicenseRef in it.
def licence:
  ($ARGS.named[.[8]] // "") as $copyright
  | .[4] as $source
  | .[1] as $package
  | if ($copyright | test("^Format: ")) | not then
      {expression: (by_source[$source] // error("no licence is known for the source package "
        + "\($source), whose copyright file is free text: add it to bill_of_materials.jq"))}
      | if .expression | test("WITH GCC-exception-2.0-note") then
          .expressionDetails = [{licenseIdentifier: "LGPL-2.1-or-later WITH GCC-exception-2.0-note",
            text: {contentType: "text/plain", content: ($glibc_permission | if . == "" then
              error("glibc's permission to link its start files is unknown") else . end)}}]
        else . end
    else
      ($copyright | stanzas) as $stanzas
      # The stanzas of the files that the program holds, by the paths that their debug
      # information names: for each, the last stanza that names it, as the format asks.
      | ([$held_sources | rows[] | select(.[0] | sub(":.*"; "") == $package) | .[1]]
        | if . == [] then error("the program holds no file of \($package) whose source it knows, "
            + "and its copyright file gives each file's licence by its source path") else . end)
        as $paths
      | ($stanzas | map(select(.Files)
          | .patterns = ((.Files + " " + (."Files-text" // "")) | split("[ \n\t]+"; null)
            | map(select(length > 0))))) as $files
      | ([$paths[] as $path | [$files[] | select(any(.patterns[]; names($path)))] | last]
        | unique_by(.Files) | map(.License | split(" ") | map(
          if . == "and" then "AND" elif . == "or" then "OR"
          else spdx[.] // error("no SPDX name is known for the Debian licence \(.): add it to "
            + "bill_of_materials.jq") end)
        | if index("OR") then ["(\(join(" ")))"] else map(select(. != "AND")) end)
        | add | unique) as $names
      | {expression: ($names | join(" AND ")),
         expressionDetails: [$names[] | select(startswith("LicenseRef-")) as $ref
           | ($stanzas | map(select(.License and spdx[.License] == $ref and ."License-text"))
             | first // error("\($source)'s copyright file holds no text of \($ref)")) as $text
           | {licenseIdentifier: $ref, text: {contentType: "text/plain",
               content: $text."License-text"}}]}
      | if .expressionDetails == [] then del(.expressionDetails) else . end
    end
  | [.];
# The package's supplier, Debian, with the package's maintainer.
def maintained: supplier + {contact: [.[6] | capture("^(?<name>.*) <(?<email>[^>]*)>$")]};
def package($description):
  purl(.[1]; .[2]; .[3]) as $purl
  # Its ancestors: the source package that dpkg names as its source, and the one that Built-Using
  # names, where that is another, as a cross compiler's libraries are built from GCC's.
  | {name: .[4], version: .[5]} as $source
  | ([$source] + [.[7] | capture("^(?<name>[^ ]+) \\(= (?<version>[^)]+)\\)")
      | select(. != $source)]) as $built_from
  | {type: "library", "bom-ref": $purl, supplier: maintained,
     name: .[1], version: .[3], description: $description, scope: "required",
     licenses: licence, purl: $purl,
     pedigree: {ancestors: [$built_from[] | {type: "library", supplier: supplier, name,
       version, purl: purl(.name; "source"; .version)}]}}
  + if .[4] == "glibc" and $glibc_source != "" then
      {externalReferences: [{type: "source-distribution", url: $glibc_source}]}
    else {} end;
def tool: {type: "application", supplier: maintained, name: .[1], version: .[3],
  purl: purl(.[1]; .[2]; .[3])};
def external:
  purl(.[0]; .[1]; null) as $purl
  | {type: "library", "bom-ref": $purl, supplier: supplier, name: .[0], isExternal: true,
     versionRange: "vers:deb/\(.[2])", scope: "required", purl: $purl,
     description: "Loaded at run time from the package that the release file depends on."};

($linked | rows | map(package("Linked statically: the program holds parts of it."))) as $packages
| ($externals | rows | map(external)) as $externals
| ($supplier | capture("^(?<name>.*) <(?<email>[^>]*)>$")) as $author
| {name: $author.name, contact: [$author]} as $us
| {
  "$schema": "http://cyclonedx.org/schema/bom-1.7.schema.json",
  bomFormat: "CycloneDX",
  specVersion: "1.7",
  # Filled in from the rest of the document's content.
  serialNumber: "",
  version: 1,
  metadata: {
    timestamp: ($epoch | tonumber | todate),
    authors: [$author],
    # The tools that wrote this document; those that built the release file are its formulation.
    tools: {components: $makers | rows | map(tool)},
    lifecycles: [{phase: "build"}],
    # The release file, under the licences of all that it holds.
    component: {type: "file", "bom-ref": $file, supplier: $us, name: $file,
      version: $file_version, hashes: [{alg: "SHA-256", content: $file_hash}],
      licenses: [{expression: (["MIT"] + [$packages[].licenses[].expression // empty
        | split(" AND ")[]] | unique | join(" AND "))}
        + ([$packages[].licenses[].expressionDetails[]?] | unique_by(.licenseIdentifier)
          | if . == [] then {} else {expressionDetails: .} end)],
      purl: "pkg:generic/paridispari@\($file_version)?checksum=sha256:\($file_hash)"}
  },
  formulation: [{components: $tools | rows | map(tool)}],
  # The files that the release file holds, the program with what it links among them, and what
  # the program loads from outside it.
  components: ([{type: "application", "bom-ref": "paridispari", supplier: $us,
    name: "paridispari", version: $version, purl: "pkg:generic/paridispari@\($version)",
    hashes: [{alg: "SHA-256", content: $program_hash}], licenses: [{expression: "MIT"}],
    externalReferences: [{type: "source-distribution", url: $source}],
    evidence: {occurrences: [{location: $program}]}, components: $packages}]
    + ($files | rows | map(select(.[0] != $program) | {type: "file", "bom-ref": .[0],
        name: .[0], hashes: [{alg: "SHA-256", content: .[1]}]}))
    + $externals),
  dependencies: ([{ref: $file, dependsOn: ["paridispari"]},
    {ref: "paridispari", dependsOn: (($packages + $externals) | map(.["bom-ref"]))}]
    + (($packages + $externals) | map({ref: .["bom-ref"], dependsOn: []}))),
  # The release file's files and the program's packages are all listed, and what the program
  # holds and loads is all in the link; what those packages depend on, not.
  compositions: [
    {aggregate: "complete", assemblies: [$file, "paridispari"],
     dependencies: [$file, "paridispari"]},
    {aggregate: "unknown", dependencies: (($packages + $externals) | map(.["bom-ref"]))}]
}
