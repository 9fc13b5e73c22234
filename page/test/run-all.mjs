// Runs every page test and prints, as the very last line, "N passed, N failed".
// Steps: type check, lints, build, then node's test runner over the build
// checks, the unit tests (bundled from TypeScript) and the browser tests.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
let passed = 0;
let failed = 0;

// A stuck run must end as a failure, not hang the project's whole test run.
const WATCHDOG_MS = 12 * 60 * 1000;

function run(command, args, { capture = false } = {}) {
  return new Promise((resolve) => {
    // Its own process group, so the watchdog can stop what the tests started too.
    const child = spawn(command, args, { cwd: root, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    const watchdog = setTimeout(() => {
      process.stdout.write('\nnot ok - ' + command + ' did not finish within ' + WATCHDOG_MS / 60000 + ' minutes\n');
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        child.kill('SIGKILL');
      }
    }, WATCHDOG_MS);
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (!capture) process.stdout.write(d);
    });
    child.stderr.on('data', (d) => {
      out += d;
      if (!capture) process.stdout.write(d);
    });
    child.on('close', (code) => {
      clearTimeout(watchdog);
      resolve({ code: code === null ? 1 : code, out });
    });
  });
}

async function step(name, command, args) {
  const { code, out } = await run(command, args, { capture: true });
  if (code === 0) {
    passed++;
    console.log('ok - ' + name);
  } else {
    failed++;
    console.log('not ok - ' + name + '\n' + out.trim().split('\n').map((l) => '    ' + l).join('\n'));
  }
  return code === 0;
}

const bin = (name) => join(root, 'node_modules', '.bin', name);

await step('type check (tsc, lib ES2016 + DOM)', bin('tsc'), ['--noEmit', '-p', '.']);
await step('eslint (compat and es-x for chrome 49, no HTML sinks)', bin('eslint'), ['.']);
await step('stylelint (no unsupported CSS for chrome 49)', bin('stylelint'), ['src/**/*.css']);
const built = await step('build dist/index.html', process.execPath, ['build/build.mjs']);

// Unit tests are TypeScript: bundle each for node into a temporary folder.
const unitDir = mkdtempSync(join(tmpdir(), 'larkspan-unit-'));
const files = [];
try {
  for (const f of readdirSync(join(root, 'test/unit')).filter((n) => n.endsWith('.test.ts'))) {
    const outfile = join(unitDir, f.replace(/\.ts$/, '.mjs'));
    await build({ entryPoints: [join(root, 'test/unit', f)], bundle: true, platform: 'node', format: 'esm', target: 'node20', outfile, logLevel: 'error' });
    files.push(outfile);
  }
  if (built) {
    for (const f of readdirSync(join(root, 'test/browser')).filter((n) => n.endsWith('.test.mjs')).sort()) files.push(join(root, 'test/browser', f));
    files.push(join(root, 'test/build.test.mjs'));
  }
  const { code, out } = await run(process.execPath, ['--test', '--test-reporter=tap', '--test-concurrency=1', '--test-timeout=120000', ...files]);
  const count = (label) => {
    const m = new RegExp('^# ' + label + ' (\\d+)$', 'm').exec(out);
    return m ? Number(m[1]) : 0;
  };
  passed += count('pass');
  failed += count('fail') + count('cancelled');
  if (code !== 0 && count('fail') + count('cancelled') === 0) failed++;
} finally {
  rmSync(unitDir, { recursive: true, force: true });
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
