// Reads each bill of materials named on the command line by its format's own tools, which
// package.json pins: CycloneDX's strict validator, an SPDX expression parser for every licence
// and a purl parser for every component and tool, its formulation's and the release file's among
// them, whose purl must name it (a file's, its version). Where they are not installed (npm ci
// from this folder's lock file, found through NODE_PATH), says so and exits 77.
const fs = require('fs');
let CDX, parseSpdx, PackageURL;
try {
  CDX = require('@cyclonedx/cyclonedx-library');
  parseSpdx = require('spdx-expression-parse');
  ({ PackageURL } = require('packageurl-js'));
} catch (error) {
  console.log(`SKIPPED: ${error.message.split('\n')[0]}`);
  process.exit(77);
}
(async () => {
  const validator = new CDX.Validation.JsonStrictValidator('1.7');
  for (const file of process.argv.slice(2)) {
    const text = fs.readFileSync(file, 'utf8');
    const errors = await validator.validate(text);
    if (errors !== null) throw new Error(`${file}: ${JSON.stringify(errors, null, 1)}`);
    const bom = JSON.parse(text);
    // Every component, those nested in another among them, every tool, and the release file.
    const nested = (components) => (components ?? []).flatMap((c) => [c, ...nested(c.components)]);
    for (const component of [...nested(bom.components), ...bom.metadata.tools.components,
      ...bom.formulation.flatMap((f) => f.components), bom.metadata.component]) {
      const { type, name, version, licenses, purl } = component;
      for (const { expression } of licenses ?? []) {
        try { parseSpdx(expression); } catch (e) {
          throw new Error(`${file}: ${name}'s licence, ${expression}, is no SPDX expression: ${e}`);
        }
      }
      if (purl === undefined && type === 'file') continue;
      // A file's purl names what it packs, at the file's version.
      const parsed = PackageURL.fromString(purl);
      if ((type !== 'file' && parsed.name !== name) || (version && parsed.version !== version)) {
        throw new Error(`${file}: ${purl} is ${parsed.name}@${parsed.version}, not ` +
          `${name}@${version}`);
      }
    }
    console.log(`${file}: valid CycloneDX 1.7, with SPDX licence expressions and purls`);
  }
})().catch((error) => { console.error(error.message); process.exit(1); });
