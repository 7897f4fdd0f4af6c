# Renders the CycloneDX 1.7 bill of materials of one release file from what
# bill_of_materials.cmake found out about it. Each package row is dpkg-query's binary:Package,
# Package, Architecture, Version, source:Package, source:Version, Maintainer and Built-Using, then
# the name of the named argument that holds its copyright file. Each external row is a package
# that the program loads, its architecture, and the versions that the release file depends on.
# Each member row is a part that the program holds, as linked_members.sh names it; $texts holds
# the texts of the exceptions and LicenseRefs that its licences name, and each declared row a
# package whose copyright file is free text, with the licence that the file declares.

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
# The terms of an SPDX expression that AND joins, each a licence, a licence WITH an exception,
# or a group in parentheses.
def terms: [splits(" AND ")];
# The SPDX expression of a copyright file's License field.
def spdx_expression:
  split(" ") | map(if . == "and" then "AND" elif . == "or" then "OR"
    else spdx[.] // error("no SPDX name is known for the Debian licence \(.): add it to "
      + "bill_of_materials.jq") end)
  | if index("OR") then "(\(join(" ")))" else map(select(. != "AND")) | join(" AND ") end;
# The Files stanzas among a copyright file's stanzas, each with its patterns.
def files_stanzas:
  map(select(.Files)
    | .patterns = ((.Files + " " + (."Files-text" // "")) | split("[ \n\t]+"; null)
      | map(select(length > 0))));
# The licence of the file PATH by the Files stanzas FILES: the last stanza's that names it, as the
# copyright format asks.
def path_licence($files; $path):
  [$files[] | select(any(.patterns[]; names($path)))] | last | .License // empty
  | spdx_expression;
# The text of each exception and LicenseRef that the EXPRESSIONS name, from the parts' notices or
# from the copyright file's stanzas STANZAS.
def details($stanzas):
  [.[] | terms[] | gsub("[()]"; "") | splits(" (?:OR|WITH) ")
    | select(startswith("LicenseRef-") or ($texts[0][.] != null))] | unique
  | map(. as $id | {licenseIdentifier: $id, text: {contentType: "text/plain", content: (
      $texts[0][$id] // ($stanzas | map(select(.License and spdx[.License] == $id
        and ."License-text")) | first | ."License-text")
      // error("no text is known for \($id)"))}});
# A package row's parts, each a file component with the licence concluded from its sources,
# where one is, and its sources or why it has none; and the package's two licences: that concluded
# from its parts, and that which its copyright file declares for it as a whole.
def parts_and_licences:
  ($ARGS.named[.[8]] // "") as $copyright
  | .[0] as $package
  | ($copyright | test("^Format: ")) as $readable
  | (if $readable then $copyright | stanzas else [] end) as $stanzas
  | ($stanzas | files_stanzas) as $files
  | [$members | rows[] | select(.[0] == $package)
      | (if .[3] != "-" then .[3]
         elif $readable and .[2] != "-" then path_licence($files; .[2]) else null end) as $licence
      | {type: "file", name: .[1]}
      + if $licence then {licenses: [{expression: $licence, acknowledgement: "concluded"}]}
        else {} end
      + {properties: ([.[2] | select(. != "-") | split(" ")[]
            | {name: "paridispari:source", value: .}]
          + [if $licence == null and .[4] == "-" then "its copyright file names no licence of \(.[2])"
             else .[4] | select(. != "-") end | {name: "paridispari:note", value: .}])}] as $parts
  | ([$parts[].licenses[]?.expression | terms[]] | unique | join(" AND ")) as $concluded
  | (if $readable then [$files[] | select(.patterns | index("*"))] | last | .License
       | spdx_expression
     else [$declared | rows[] | select(.[0] == $package) | .[1]] | first end
     // error("\($package)'s copyright file declares no licence that is known")) as $whole
  | {components: $parts,
     licenses: ((if $concluded == "" then [] else
        [{expression: $concluded, acknowledgement: "concluded"}
         + ([$concluded] | details($stanzas)
           | if . == [] then {} else {expressionDetails: .} end)]
       end)
       + [{expression: $whole, acknowledgement: "declared"}])};
# The package's supplier, Debian, with the package's maintainer.
def maintained: supplier + {contact: [.[6] | capture("^(?<name>.*) <(?<email>[^>]*)>$")]};
def package($description):
  purl(.[1]; .[2]; .[3]) as $purl
  # Its ancestors: the source package that dpkg names as its source, and the one that Built-Using
  # names, where that is another, as a cross compiler's libraries are built from GCC's.
  | {name: .[4], version: .[5]} as $source
  | ([$source] + [.[7] | capture("^(?<name>[^ ]+) \\(= (?<version>[^)]+)\\)")
      | select(. != $source)]) as $built_from
  | parts_and_licences as $held
  # The source that its parts' licences were read from, where Debian 12 ships it.
  | ([$held.components[].properties[] | select(.name == "paridispari:source") | .value
      | split("/")[0]] | unique | map($read[.] // empty)) as $read_from
  | {type: "library", "bom-ref": $purl, supplier: maintained,
     name: .[1], version: .[3], description: $description, scope: "required",
     licenses: $held.licenses, purl: $purl,
     pedigree: {ancestors: [$built_from[] | {type: "library", supplier: supplier, name,
       version, purl: purl(.name; "source"; .version)}]}}
  + if $read_from == [] then {} else
      {properties: [$read_from[] | {name: "paridispari:licences-read-from", value: .}]} end
  + {components: $held.components}
  # Its source release, for glibc; and where the release file ships no licence texts of its own,
  # as a Debian package does, where they are: the package's copyright file.
  + ([if .[4] == "glibc" and $glibc_source != "" then
        {type: "source-distribution", url: $glibc_source} else empty end,
      if $texts_in_copyright_files == "TRUE" then
        {type: "license", url: "file:///usr/share/doc/\(.[1])/copyright"} else empty end]
    | if . == [] then {} else {externalReferences: .} end);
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
      licenses: [{expression: (["MIT"] + [$packages[].licenses[]
          | select(.acknowledgement == "concluded") | .expression | terms[]] | unique
          | join(" AND ")), acknowledgement: "concluded"}
        + ([$packages[].licenses[].expressionDetails[]?] | unique_by(.licenseIdentifier)
          | if . == [] then {} else {expressionDetails: .} end)],
      purl: "pkg:generic/paridispari@\($file_version)?checksum=sha256:\($file_hash)"}
  },
  formulation: [{components: $tools | rows | map(tool)}],
  # The files that the release file holds, the program with what it links among them, and what
  # the program loads from outside it.
  components: ([{type: "application", "bom-ref": "paridispari", supplier: $us,
    name: "paridispari", version: $version, purl: "pkg:generic/paridispari@\($version)",
    hashes: [{alg: "SHA-256", content: $program_hash}],
    licenses: [{expression: "MIT", acknowledgement: "declared"}],
    externalReferences: [{type: "source-distribution", url: $source}],
    evidence: {occurrences: [{location: $program}]}, components: $packages}]
    + ($files | rows | map(select(.[0] != $program) | {type: "file", "bom-ref": .[0],
        name: .[0], hashes: [{alg: "SHA-256", content: .[1]}]}))
    + $externals),
  dependencies: ([{ref: $file, dependsOn: ["paridispari"]},
    {ref: "paridispari", dependsOn: (($packages + $externals) | map(.["bom-ref"]))}]
    + (($packages + $externals) | map({ref: .["bom-ref"], dependsOn: []}))),
  # The release file's files, the program's packages and each linked package's parts are all
  # listed, and what the program holds and loads is all in the link; what those packages depend
  # on, not.
  compositions: [
    {aggregate: "complete", assemblies: ([$file, "paridispari"] + ($packages | map(.["bom-ref"]))),
     dependencies: [$file, "paridispari"]},
    {aggregate: "unknown", dependencies: (($packages + $externals) | map(.["bom-ref"]))}]
}
