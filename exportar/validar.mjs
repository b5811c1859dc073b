// Validates binary glTF files with the Khronos glTF validator that scripts/setup installs in .cache/.
// Usage: node exportar/validar.mjs FILE.glb ...
// Prints every issue found and exits with 1 when any file has an error or a warning (infos and hints
// are listed but pass), with 2 when the validator is missing or a file cannot be read.
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const raiz = fileURLToPath(new URL("..", import.meta.url));
const ruta = `${raiz}.cache/gltf-validator/node_modules/gltf-validator`;
let validador;
try {
    validador = createRequire(import.meta.url)(ruta);
} catch {
    console.error(`validar: no glTF validator in ${ruta}: run scripts/setup`);
    process.exit(2);
}

const archivos = process.argv.slice(2);
if (archivos.length === 0) {
    console.error("validar: name at least one .glb file");
    process.exit(2);
}

const GRAVEDAD = ["error", "warning", "info", "hint"];
let estado = 0;
for (const archivo of archivos) {
    let bytes;
    try {
        bytes = new Uint8Array(await readFile(archivo));
    } catch (e) {
        console.error(`validar: cannot read ${archivo}: ${e.message}`);
        estado = 2;
        continue;
    }
    let informe;
    try {
        informe = await validador.validateBytes(bytes, {
            uri: archivo,
            format: "glb",
            maxIssues: 0,
            writeTimestamp: false,
        });
    } catch (e) {
        console.error(`${archivo}: the validator could not read it: ${e}`);
        estado = Math.max(estado, 1);
        continue;
    }
    const { numErrors, numWarnings, numInfos, numHints, messages } = informe.issues;
    const malo = numErrors > 0 || numWarnings > 0;
    console.log(`${malo ? "FALLA" : "bien "} ${archivo}: ${numErrors} errors, ${numWarnings} warnings, ` +
        `${numInfos} infos, ${numHints} hints`);
    for (const m of messages) {
        console.log(`    ${GRAVEDAD[m.severity] ?? m.severity} ${m.code} ${m.pointer ?? ""}: ${m.message}`);
    }
    if (malo) estado = Math.max(estado, 1);
}
process.exit(estado);
