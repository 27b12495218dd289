// Runs a WASI program (.wasm) under Node's WASI, as a native program runs:
//   node --experimental-wasi-unstable-preview1 run.mjs PROGRAM.wasm [ARGUMENT...]
// (older Node versions want the flag; Node 20 accepts it)
// It sees the process's environment and arguments, and the directories
// listed in WASI_DIRS (':' between them; the current directory when unset)
// at their own absolute paths, so a path given to it reads as it would
// natively. Its exit status is the program's.
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
if (program === undefined) {
  process.stderr.write('usage: node run.mjs PROGRAM.wasm [ARGUMENT...]\n');
  process.exit(2);
}
const preopens = {};
for (const directory of (process.env.WASI_DIRS ?? process.cwd()).split(':')) {
  if (directory !== '') preopens[resolve(directory)] = resolve(directory);
}
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: process.env,
  preopens,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, {
  wasi_snapshot_preview1: wasi.wasiImport,
});
process.exitCode = wasi.start(instance);
