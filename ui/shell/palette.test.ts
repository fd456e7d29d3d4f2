import { describe, expect, test } from 'vitest';
import { newNode, type BinderNode, type ProjectMeta } from '../project/records';
import { itemEntries, paletteList, PALETTE_LIMIT, score, type PaletteEntry } from './palette';

describe('score', () => {
  test.each([
    ['Compile…', 'comp', 100],
    ['Decomposition', 'comp', 58],
    ['Chapter 1: The Pans', 'c1p', 10],
    ['Chapter 1: The Pans', 'pans', 45],
    ['x'.repeat(45) + 'end', 'end', 20],
    ['Anything', '', 1],
    ['ÉCOLE', 'éc', 100],
    ['Straße', 'ss', 0],
    ['Compile…', 'pmoc', 0],
  ])('%j against %j: %i', (title, query, expected) => {
    expect(score(title.toLowerCase(), query.toLowerCase())).toBe(expected);
  });
});

const entry = (kind: PaletteEntry['kind'], title: string, hidden?: () => boolean): PaletteEntry => ({
  kind,
  title,
  icon: 'text',
  hint: '',
  run: () => {},
  hidden,
  lower: title.toLowerCase(),
});

describe('the list', () => {
  const commands = [entry('cmd', 'New document'), entry('cmd', 'Hidden one', () => true), entry('cmd', 'Compile…')];
  const items = [entry('doc', 'Decomposition'), entry('doc', 'Compile…'), entry('doc', 'Chapter 1: The Pans')];
  const titles = (list: PaletteEntry[]) => list.map((e) => `${e.kind} ${e.title}`);

  test.each([
    ['an empty query lists the commands alone, hidden ones left out', '', ['cmd New document', 'cmd Compile…']],
    [
      'best score first; an item titled like a command comes after it',
      'comp',
      ['cmd Compile…', 'doc Compile…', 'doc Decomposition'],
    ],
    ['a subsequence only', 'c1p', ['doc Chapter 1: The Pans']],
    ['the query is lower-cased', 'COMP', ['cmd Compile…', 'doc Compile…', 'doc Decomposition']],
    ['nothing matches', 'zebra', []],
  ])('%s', (_, query, expected) => {
    expect(titles(paletteList(commands, items, query))).toEqual(expected);
  });

  test(`at most ${PALETTE_LIMIT} entries, in their order among equal scores`, () => {
    const many = Array.from({ length: 60 }, (_, i) => entry('doc', `a${i}`));
    expect(paletteList([], many, 'a').map((e) => e.title)).toEqual(many.slice(0, PALETTE_LIMIT).map((e) => e.title));
  });
});

describe('item entries', () => {
  test('every item but the Trash root, with its place, its icon and "Untitled" for an empty title', () => {
    const node = (id: string, type: BinderNode['type'], children: string[] = [], title = id): BinderNode =>
      newNode(type, title, { id, children, created: 1, modified: 1 });
    const nodes = Object.fromEntries(
      [
        node('ms', 'draft', ['ch'], 'Manuscript'),
        node('ch', 'folder', ['sc'], 'Chapter'),
        node('sc', 'text', [], ''),
        node('rs', 'research', [], 'Research'),
        node('tr', 'trash', ['old'], 'Trash'),
        node('old', 'text', [], 'Old'),
      ].map((n) => [n.id, n]),
    );
    const meta = {
      nodes,
      top: ['ms', 'rs', 'tr'],
      draftId: 'ms',
      researchId: 'rs',
      trashId: 'tr',
    } as unknown as ProjectMeta;
    expect(itemEntries(meta).map((e) => [e.kind, e.title, e.icon, e.hint])).toEqual([
      ['doc', 'Manuscript', 'draft', ''],
      ['doc', 'Chapter', 'folder', 'Manuscript'],
      ['doc', 'Untitled', 'text', 'Manuscript › Chapter'],
      ['doc', 'Research', 'research', ''],
      ['doc', 'Old', 'text', 'Trash'],
    ]);
  });
});
