import { describe, expect, test } from 'vitest';
import { docKey, docPath, encodeId, snapPath } from './paths';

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
