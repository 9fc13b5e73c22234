// Checks of the built page: it parses as ES2015, passes the compatibility
// lints as built, references nothing outside itself and carries a strict CSP.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse } from 'acorn';
import { ESLint } from 'eslint';
import compat from 'eslint-plugin-compat';
import esx from 'eslint-plugin-es-x';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const html = readFileSync(join(root, 'dist/index.html'), 'utf8');
const scriptOf = (h) => /<script>([\s\S]*)<\/script>/.exec(h)[1];
const styleOf = (h) => /<style>([\s\S]*?)<\/style>/.exec(h)[1];

test('the inline script parses as ES2015', () => {
  assert.doesNotThrow(() => parse(scriptOf(html), { ecmaVersion: 2015, sourceType: 'script' }));
});

test('the built script passes es-x (ES2015 only) and compat for chrome 49', async () => {
  const eslint = new ESLint({
    overrideConfigFile: true,
    overrideConfig: [
      compat.configs['flat/recommended'],
      esx.configs['flat/restrict-to-es2015'],
      { languageOptions: { ecmaVersion: 2015, sourceType: 'script' }, settings: { browsers: ['chrome 49'], lintAllEsApis: true } },
    ],
  });
  const [result] = await eslint.lintText(scriptOf(html), { filePath: 'bundle.js' });
  const problems = result.messages.map((m) => m.ruleId + ': ' + m.message);
  assert.deepEqual(problems, []);
});

test('one self-contained document with title Larkspan and no external references', () => {
  assert.match(html, /<title>Larkspan<\/title>/);
  assert.equal((html.match(/<script/g) || []).length, 1);
  assert.equal((html.match(/<style/g) || []).length, 1);
  const css = styleOf(html);
  for (const re of [/<script[^>]*\ssrc=/i, /<link\b/i, /<img\b/i, /<iframe\b/i, /<object\b/i, /<embed\b/i]) assert.doesNotMatch(html, re);
  assert.doesNotMatch(css, /url\(|@import/i);
  assert.doesNotMatch(scriptOf(html), /\beval\(|new Function\(|importScripts|\.innerHTML\s*=|insertAdjacentHTML|document\.write/);
});

test('the Content-Security-Policy admits exactly the inline script and style', () => {
  const csp = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(html)[1];
  const hash = (t) => "'sha256-" + createHash('sha256').update(t, 'utf8').digest('base64') + "'";
  assert.match(csp, /default-src 'none'/);
  assert.ok(csp.includes('script-src ' + hash(scriptOf(html)) + ';'), 'script hash');
  assert.ok(csp.includes('style-src ' + hash(styleOf(html)) + ';'), 'style hash');
  assert.doesNotMatch(csp, /unsafe-inline|unsafe-eval|\*/);
  assert.ok(html.indexOf('Content-Security-Policy') < html.indexOf('<script'), 'policy before the script');
});
