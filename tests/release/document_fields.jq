# Prints, one a line, each field that a release file's bill of materials promises and lacks, or
# holds as another type, named by its component: the document, the release file, the program,
# each package that the program links, each file of the release file and each package that the
# program loads. Prints nothing where every field is there. The check reads the fields' values
# only once this has printed nothing, so that a missing field is named, never met as null.

# The value at PATH, or null where any step of it is missing or of another type.
def at($path): reduce $path[] as $step (.;
  if (type == "object" and ($step | type) == "string")
     or (type == "array" and ($step | type) == "number") then .[$step] else null end);
# The field PATH of the value, named NAME, where it is not of the type KIND.
def need($name; $path; $kind):
  at($path) as $value
  | if ($value | type) == $kind then empty
    else "\($name): \($path | map(tostring) | join(".")) is \($value | type), not \($kind)" end;
# What a component is called in a message: its name, else its bom-ref, else its place.
def called($place): "the component \(.name // .["bom-ref"] // $place)";
def supplier($name): need($name; ["supplier", "name"]; "string");
def hashes($name): need($name; ["hashes"]; "array"),
  (if (.hashes | type) == "array" then
    .hashes | to_entries[] | .key as $i | .value
    | need($name; ["alg"]; "string"), need($name; ["content"]; "string")
    | sub(": "; ": hashes.\($i).")
  else empty end);
# Every licence entry: its expression and what it acknowledges, and each detail's identifier and
# text, and a text for every LicenseRef and every exception in the expression.
def licences($name; $texts): need($name; ["licenses"]; "array"),
  (if (.licenses | type) == "array" then
    .licenses | to_entries[] | .key as $i | .value
    | (need($name; ["expression"]; "string"), need($name; ["acknowledgement"]; "string")
      | sub(": "; ": licenses.\($i)."))
    , ((.expressionDetails // []) | to_entries[] | .key as $j | .value
      | need($name; ["licenseIdentifier"]; "string"), need($name; ["text", "content"]; "string")
      | sub(": "; ": licenses.\($i).expressionDetails.\($j)."))
    , (if $texts and (.expression | type) == "string" then
        [.expression | scan("LicenseRef-[A-Za-z0-9.-]+"), (scan("WITH ([A-Za-z0-9.-]+)") | .[0])]
        - [.expressionDetails[]?
          | select((.text.content | type) == "string") | .licenseIdentifier]
        | .[] | "\($name): licenses.\($i) names \(.), whose text is not in its expressionDetails"
      else empty end)
  else empty end);
def licences($name): licences($name; true);
# A part that a package gave the program: its name, and its licence or a note that says why it has
# none. The texts of what its licence names are its package's.
def part($name): need($name; ["name"]; "string"), need($name; ["properties"]; "array"),
  if .licenses != null then licences($name; false)
  elif any(.properties[]?; .name == "paridispari:note" and (.value | type) == "string") then empty
  else "\($name): has no licenses and no paridispari:note property saying why" end;
def package($name): need($name; ["type"]; "string"), need($name; ["bom-ref"]; "string"),
  need($name; ["name"]; "string"), need($name; ["version"]; "string"),
  need($name; ["purl"]; "string"), need($name; ["scope"]; "string"),
  need($name; ["description"]; "string"), supplier($name), licences($name),
  ([.licenses[]?.acknowledgement?] as $kinds | (["declared", 1, 1], ["concluded", 0, 1])
    | . as [$kind, $least, $most] | [$kinds[] | select(. == $kind)] | length
    | select(. < $least or . > $most)
    | "\($name): licenses has \(.) entries whose acknowledgement is \($kind), not \($least)" +
      (if $least == $most then "" else " or \($most)" end)),
  need($name; ["components"]; "array"),
  ((.components? // [])[]? | "\($name), its part \(.name // "without a name")" as $part
    | part($part)),
  need($name; ["pedigree", "ancestors"]; "array"),
  ((.pedigree.ancestors? // []) | to_entries[] | .key as $i | .value
    | (need($name; ["type"]; "string"), need($name; ["name"]; "string"),
       need($name; ["version"]; "string"), need($name; ["purl"]; "string"), supplier($name))
    | sub(": "; ": pedigree.ancestors.\($i)."));

need("the document"; ["serialNumber"]; "string"), need("the document"; ["version"]; "number"),
need("the document"; ["metadata", "timestamp"]; "string"),
need("the document"; ["metadata", "authors"]; "array"),
need("the document"; ["metadata", "lifecycles"]; "array"),
need("the document"; ["metadata", "tools", "components"]; "array"),
need("the document"; ["formulation"]; "array"),
need("the document"; ["components"]; "array"),
need("the document"; ["dependencies"]; "array"),
need("the document"; ["compositions"]; "array"),
(.metadata.component? // {} | "the release file" as $name
  | need($name; ["name"]; "string"), need($name; ["version"]; "string"),
    need($name; ["purl"]; "string"), hashes($name), licences($name), supplier($name)),
((.formulation[]? | .components[]?), .metadata.tools.components[]? | called("tool") as $name
  | need($name; ["name"]; "string"), need($name; ["version"]; "string"),
    need($name; ["purl"]; "string"), supplier($name)),
(.components[0]? // {} | "the program" as $name
  | need($name; ["name"]; "string"), need($name; ["purl"]; "string"), hashes($name),
    licences($name), need($name; ["evidence", "occurrences", 0, "location"]; "string"),
    need($name; ["components"]; "array"),
    (.components[]? | called("linked package") as $name | package($name))),
((.components // [])[1:][] | called("component") as $name
  | need($name; ["type"]; "string"),
    if .type == "file" then need($name; ["name"]; "string"), hashes($name)
    else need($name; ["isExternal"]; "boolean"), need($name; ["name"]; "string"),
      need($name; ["purl"]; "string"), need($name; ["versionRange"]; "string"),
      need($name; ["scope"]; "string"), need($name; ["description"]; "string"),
      supplier($name) end)
