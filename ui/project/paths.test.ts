import { createHash } from 'node:crypto';
import { describe, expect, test } from 'vitest';
import { docKey, docPath, encodeId, fileStem, LONGEST_WHOLE_NAME, snapPath, unreadableName } from './paths';
import { sha256Hex } from './sha256';

describe('encodeId', () => {
  test.each([
    ['a1b2c3d4e5', 'a1b2c3d4e5'],
    ['Az09-_', 'Az09-_'],
    ['..', '%2E%2E'],
    ['../../project', '%2E%2E%2F%2E%2E%2Fproject'],
    ['a\\b', 'a%5Cb'],
    ['50%', '50%25'],
    ['x.json', 'x%2Ejson'],
    ["it's (ok)!~*", 'it%27s%20%28ok%29%21%7E%2A'],
    ['é', '%C3%A9'],
    ['😀', '%F0%9F%98%80'],
    ['\ud800', '%uD800'],
    ['', ''],
  ])('%j → %j', (id, encoded) => {
    expect(encodeId(id)).toBe(encoded);
  });

  test('distinct ids never share a name', () => {
    const ids = ['a.b', 'a%2Eb', 'a%252Eb', '\ud800', '\ufffd', '%uD800', 'A', '__proto__', 'toString', '', '.', '%'];
    const names = ids.map(encodeId);
    expect(new Set(names).size).toBe(ids.length);
  });

  test('no id leaves its folder or names the meta', () => {
    for (const id of ['../project', '../../x', '/etc/passwd', 'a/../../b', '..\\..\\x', 'project']) {
      const path = docPath(id);
      expect(path.startsWith('projects/main/docs/')).toBe(true);
      expect(path.slice('projects/main/docs/'.length, -'.json'.length)).not.toMatch(/[/\\.]/);
    }
    expect(snapPath('../project')).toBe('projects/main/snaps/%2E%2E%2Fproject.json');
    expect(docKey('x/../y')).toBe('vazad:proj-main/doc/x%2F%2E%2E%2Fy');
  });
});

describe('file names of long ids', () => {
  const bytes = (name: string) => new TextEncoder().encode(name).length;
  const stem = (id: string) => docPath(id).slice('projects/main/docs/'.length, -'.json'.length);

  test.each([
    ['300 letters', 'a'.repeat(300)],
    ['300 × é', 'é'.repeat(300)],
    ['one past the longest whole name', 'b'.repeat(LONGEST_WHOLE_NAME + 1)],
    ['a lone surrogate far in', 'c'.repeat(250) + '\ud800'],
  ])('%s: a short, stable name that every step of a write can use', (_, id) => {
    const name = stem(id) + '.json';
    for (const suffix of ['', '.tmp', '.unreadable-' + 9_999_999_999_999])
      expect(bytes(name + suffix)).toBeLessThanOrEqual(255);
    expect(stem(id)).toBe(fileStem(id));
    expect(stem(id)).toMatch(/^[A-Za-z0-9_%u-]+~[0-9a-f]{64}$/);
    expect(snapPath(id)).toBe(`projects/main/snaps/${stem(id)}.json`);
  });

  test('names that a file could have been written under stay whole, so stored projects keep loading', () => {
    for (const id of ['a'.repeat(LONGEST_WHOLE_NAME), '%'.repeat(82), 'a1b2c3d4e5'])
      expect(stem(id)).toBe(encodeId(id));
    expect(bytes(stem('a'.repeat(LONGEST_WHOLE_NAME)) + '.json.tmp')).toBe(255);
  });

  test('a kept file of a whole name too long for its suffix gets a short one beside it', () => {
    const path = docPath('a'.repeat(LONGEST_WHOLE_NAME));
    const kept = unreadableName(path, 1_766_000_000_000);
    expect(kept).toMatch(/^projects\/main\/docs\/a{120}~[0-9a-f]{64}\.unreadable-1766000000000$/);
    expect(unreadableName('projects/main/project.json', 5)).toBe('projects/main/project.json.unreadable-5');
  });

  test('long ids that share their start, or differ only where UTF-8 cannot tell, still get distinct names', () => {
    const start = 'x'.repeat(400);
    const ids = [start, start + 'y', start + '\ud800', start + '\ufffd', start.slice(1) + '~'];
    expect(new Set(ids.map(fileStem)).size).toBe(ids.length);
  });
});

describe('sha256Hex', () => {
  test.each(['', 'abc', 'é'.repeat(300), 'a'.repeat(55), 'a'.repeat(56), 'a'.repeat(64), '😀\n'.repeat(1000)])(
    'agrees with node:crypto (%#)',
    (text) => {
      expect(sha256Hex(text)).toBe(createHash('sha256').update(text, 'utf8').digest('hex'));
    },
  );
});
