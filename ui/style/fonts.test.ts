import { existsSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';

const here = dirname(fileURLToPath(import.meta.url));
const modules = resolve(here, '../../node_modules');
const css = readFileSync(resolve(here, 'fonts.css'), 'utf8');

/** The shipped faces: family, package, subsets, [weight, style] pairs, and the subsets that ship as WOFF only. */
const shipped = [
  [
    'Newsreader',
    'newsreader',
    ['latin', 'latin-ext', 'vietnamese'],
    [
      [400, 'normal'],
      [400, 'italic'],
      [500, 'normal'],
    ],
    [],
  ],
  [
    'Hanken Grotesk',
    'hanken-grotesk',
    ['latin', 'latin-ext', 'vietnamese', 'cyrillic-ext'],
    [
      [400, 'normal'],
      [500, 'normal'],
      [600, 'normal'],
      [700, 'normal'],
    ],
    [],
  ],
  [
    'JetBrains Mono',
    'jetbrains-mono',
    ['latin', 'latin-ext', 'greek', 'cyrillic', 'cyrillic-ext', 'vietnamese'],
    [
      [400, 'normal'],
      [600, 'normal'],
    ],
    ['vietnamese'],
  ],
  ['Courier Prime', 'courier-prime', ['latin', 'latin-ext'], [[400, 'normal']], []],
] as const;

interface Rule {
  family: string;
  weight: string;
  style: string;
  display: string;
  range: string;
  sources: { url: string; format: string }[];
}

function descriptor(body: string, name: string): string {
  return body.match(new RegExp(`${name}:\\s*([^;]+);`))?.[1].trim() ?? '';
}

const rules: Rule[] = [...css.matchAll(/@font-face\s*\{([^}]*)\}/g)].map(([, body]) => ({
  family: descriptor(body, 'font-family').replace(/['"]/g, ''),
  weight: descriptor(body, 'font-weight'),
  style: descriptor(body, 'font-style'),
  display: descriptor(body, 'font-display'),
  range: descriptor(body, 'unicode-range'),
  sources: [...body.matchAll(/url\('([^']+)'\)\s*format\('([^']+)'\)/g)].map(([, url, format]) => ({ url, format })),
}));

/** The package's own name of a rule's face, e.g. "newsreader-latin-ext-400-italic". */
const faceName = (rule: Rule) =>
  rule.sources[0].url
    .split('/')
    .pop()!
    .replace(/\.woff2?$/, '');

test('every source is a package file that exists on disk, declared in its own format', () => {
  const sources = rules.flatMap((r) => r.sources);
  expect(sources).toHaveLength(76);
  for (const { url, format } of sources) {
    expect(existsSync(resolve(modules, url)), url).toBe(true);
    expect(url.endsWith(`.${format}`), `${url} as ${format}`).toBe(true);
  }
});

test('each shipped family, weight, style and subset has exactly one rule, with WOFF2 before WOFF', () => {
  const expected = shipped.flatMap(([family, pkg, subsets, pairs, woffOnly]) =>
    pairs.flatMap(([weight, style]) =>
      subsets.map((subset) => {
        const base = `@fontsource/${pkg}/files/${pkg}-${subset}-${weight}-${style}`;
        const only = (woffOnly as readonly string[]).includes(subset);
        return `${family} ${weight} ${style}: ${only ? '' : `${base}.woff2 `}${base}.woff`;
      }),
    ),
  );
  const actual = rules.map((r) => `${r.family} ${r.weight} ${r.style}: ${r.sources.map((s) => s.url).join(' ')}`);
  expect(actual.sort()).toEqual(expected.sort());
});

test('every rule swaps in when loaded and covers exactly the range its package gives the subset', () => {
  for (const rule of rules) {
    const pkg = rule.sources[0].url.split('/')[1];
    const sheet = `${rule.weight}${rule.style === 'italic' ? '-italic' : ''}.css`;
    const own = readFileSync(resolve(modules, '@fontsource', pkg, sheet), 'utf8');
    const range = own.match(new RegExp(`/\\* ${faceName(rule)} \\*/[^}]*unicode-range:\\s*([^;]+);`))?.[1];
    expect(rule.display, faceName(rule)).toBe('swap');
    expect(rule.range, faceName(rule)).toBe(range);
  }
});

test('the page preloads WOFF2 files of declared faces only, each with the attributes that let its rule reuse it', () => {
  const html = readFileSync(resolve(here, '../index.html'), 'utf8');
  const preloads = [...html.matchAll(/<link\s([^>]*)>/g)]
    .map(([, attrs]) => attrs)
    .filter((a) => /rel="preload"/.test(a));
  expect(preloads.length).toBeGreaterThan(0);
  const declared = new Set(rules.flatMap((r) => r.sources.map((s) => s.url)));
  for (const attrs of preloads) {
    const href = /href="\.\.\/node_modules\/([^"]+)"/.exec(attrs)?.[1] ?? attrs;
    expect(declared.has(href), href).toBe(true);
    expect(href.endsWith('.woff2'), href).toBe(true);
    // A font request is anonymous CORS: a preload without crossorigin is fetched again by the rule.
    for (const attr of [/\bas="font"/, /\btype="font\/woff2"/, /\bcrossorigin\b/]) expect(attrs, href).toMatch(attr);
  }
});
