// The stored format in Chromium: the conformance table and idempotence under the real HTML parser.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import type { Page } from 'playwright-core';
import { useBrowserAndHost, watchPageErrors } from './harness';

const env = useBrowserAndHost({ host: false });
let page: Page;
let out: string;

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), 'larkpage-format-'));
  await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      outDir: out,
      lib: {
        entry: resolve(import.meta.dirname, 'pages/format.ts'),
        formats: ['iife'],
        name: 'format',
        fileName: () => 'format.js',
      },
    },
  });
  page = await env.browser.newPage();
  watchPageErrors(page.context());
  await page.setContent('<!doctype html><title>format</title>');
  await page.addScriptTag({ content: readFileSync(join(out, 'format.js'), 'utf8') });
});

afterAll(async () => {
  rmSync(out, { recursive: true, force: true });
});

test('every row of the conformance table holds', async () => {
  const results = await page.evaluate(() => window.formatResults());
  const wrong = results.filter((r) => r.got !== r.want);
  expect(wrong).toEqual([]);
  expect(results.length).toBeGreaterThan(0);
});

test('random stored HTML: reading never throws and writing is idempotent', async () => {
  const failures = await page.evaluate(() => {
    // A small seeded generator, so a failure can be replayed.
    let seed = 0x5eed;
    const rand = () => (seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32;
    const pick = <T>(xs: T[]) => xs[Math.floor(rand() * xs.length)];
    const words = ['a', 'word', 'é', '&amp;', '<', '>', '&nbsp;', ' ', '  ', '\n', '\t', '“x”', 'x—y'];
    const inline = ['b', 'strong', 'i', 'em', 'u', 's', 'strike', 'del', 'span', 'a', 'code', 'font', 'sup'];
    const block = ['p', 'div', 'h1', 'h2', 'h3', 'h5', 'blockquote', 'ul', 'ol', 'li', 'pre', 'section', 'table', 'td'];
    const styles = [
      '',
      ' style="font-weight:bold"',
      ' style="font-style:italic"',
      ' style="text-decoration:underline line-through"',
      ' style="font-weight:400"',
      ' style="list-style-type:lower-roman"',
    ];
    const gen = (depth: number): string => {
      let s = '';
      const n = 1 + Math.floor(rand() * 4);
      for (let i = 0; i < n; i++) {
        const r = rand();
        if (depth > 4 || r < 0.35) s += pick(words);
        else if (r < 0.45) s += pick(['<br>', '<hr>', '<img src="x">', '<script>x()</script>', '<!-- c -->']);
        else {
          const tag = pick(r < 0.7 ? inline : block);
          s += `<${tag}${pick(styles)}>${gen(depth + 1)}</${tag}>`;
        }
      }
      return s;
    };
    const out: { input: string; error: string }[] = [];
    for (let i = 0; i < 400; i++) {
      const input = gen(0);
      try {
        const once = window.normalize(input);
        const twice = window.normalize(once);
        if (once !== twice && !input.includes('<pre')) out.push({ input, error: `${once} ≠ ${twice}` });
      } catch (e) {
        out.push({ input, error: String(e) });
      }
    }
    return out;
  });
  expect(failures).toEqual([]);
});
