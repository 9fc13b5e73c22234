// Builds dist/index.html: the bundled script and the styles inlined into one
// self-contained page, with a Content-Security-Policy that admits exactly them.
import { build, transform } from 'esbuild';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const target = 'chrome49';

// Helpers esbuild emits for lowered syntax may call these; the older engine lacks them.
const banner = `(function(){
if (!Object.getOwnPropertyDescriptors) {
  Object.getOwnPropertyDescriptors = function (o) {
    var r = {};
    Object.getOwnPropertyNames(o).concat(Object.getOwnPropertySymbols ? Object.getOwnPropertySymbols(o) : []).forEach(function (k) {
      r[k] = Object.getOwnPropertyDescriptor(o, k);
    });
    return r;
  };
}
})();`;

export async function buildPage({ minify = true } = {}) {
  const script = await build({
    entryPoints: [join(root, 'src/main.ts')],
    bundle: true,
    write: false,
    format: 'iife',
    target,
    // The engine has generators, destructuring and for-of: esbuild may lower async/await to them.
    supported: { generator: true, destructuring: true, 'for-of': true },
    minify,
    legalComments: 'none',
    charset: 'utf8',
  });
  let js = script.outputFiles[0].text.trim();
  // Add the polyfill only when a helper of the bundle calls it.
  if (/getOwnPropertyDescriptors/.test(js)) js = banner + '\n' + js;
  const css = (await transform(readFileSync(join(root, 'src/styles.css'), 'utf8'), { loader: 'css', minify, target, charset: 'utf8' })).code.trim();

  // Nothing inside may close its element early.
  const safeJs = js.replace(/<\/script/gi, () => '<\\/script');
  const safeCss = css.replace(/<\/style/gi, () => '<\\/style');
  const hash = (text) => "'sha256-" + createHash('sha256').update(text, 'utf8').digest('base64') + "'";
  const csp = [
    "default-src 'none'",
    'script-src ' + hash(safeJs),
    'style-src ' + hash(safeCss),
    // The engine's address is the user's choice: any http(s)/ws(s) endpoint, nothing else.
    'connect-src http: https: ws: wss:',
    "img-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
  const template = readFileSync(join(root, 'src/index.html'), 'utf8');
  // Function replacers: "$&" and friends in minified code must not be expanded.
  const html = template
    .replace('%CSP%', () => csp)
    .replace('%STYLE%', () => safeCss)
    .replace('%SCRIPT%', () => safeJs);
  return { html, js: safeJs, css: safeCss };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { html, js } = await buildPage({ minify: process.env.MINIFY !== '0' });
  mkdirSync(join(root, 'dist'), { recursive: true });
  writeFileSync(join(root, 'dist/index.html'), html);
  // The bare script, for the syntax and compatibility checks of the tests.
  writeFileSync(join(root, 'dist/bundle.js'), js);
  console.log('dist/index.html: ' + Buffer.byteLength(html) + ' bytes');
}
