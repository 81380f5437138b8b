// Validates glTF files with the Khronos validator and prints, per file, one line
// "FILE: N errors, N warnings" followed by each error's code, pointer and message.
// Usage: node validate_gltf.js VALIDATOR_FOLDER FILE...   (exit 0 when no file has errors, 1 otherwise)
'use strict';
const fs = require('fs');
const path = require('path');

const validator = require(path.resolve(process.argv[2], 'node_modules', 'gltf-validator'));

async function validateFile(filePath) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(filePath)), {
        uri: filePath,
        // a .glb holds everything it needs: a reference to a file outside it is a fault of its own
        externalResourceFunction: (uri) => Promise.reject(new Error('external resource ' + uri)),
    });
    const issues = report.issues;
    console.log(`${filePath}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
    for (const message of issues.messages)
        if (message.severity === 0)
            console.log(`  ${message.code} ${message.pointer || ''}: ${message.message}`);
    return issues.numErrors;
}

(async () => {
    let errorsN = 0;
    for (const filePath of process.argv.slice(3))
        errorsN += await validateFile(filePath);
    process.exit(errorsN > 0 ? 1 : 0);
})().catch((error) => {
    console.log(`validation failed: ${error.message}`);
    process.exit(2);
});
