import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { HostBridge } from './core';

const source = readFileSync(join(import.meta.dirname, 'bridge.js'), 'utf8')
  .replace('"__LARKPAGE_KEY__"', '"k3y"')
  .replace('"__LARKPAGE_ENDPOINT__"', '"ipc://localhost/"')
  .replace('"__LARKPAGE_OS__"', '"linux"');

type Posted = { cmd: string; callback: number; error: number; payload: unknown; options: unknown; key: string };

// Chromium's navigator has userAgentData; WebKit's has not.
const CHROMIUM = { userAgentData: {} };
const WEBKIT = {};

// Runs the script against a window of its own, so each test defines the frozen globals anew.
function load(fetchImpl: typeof fetch, navigator: object = WEBKIT) {
  const posted: Posted[] = [];
  const win: Record<string, unknown> = {
    webkit: { messageHandlers: { larkpage: { postMessage: (t: string) => posted.push(JSON.parse(t)) } } },
  };
  new Function('window', 'fetch', 'navigator', source)(win, fetchImpl, navigator);
  return { bridge: win.__larkpage as HostBridge, posted, win };
}

afterEach(() => vi.restoreAllMocks());

const answer = (status: string, body: string, type: string) =>
  new Response(body, { headers: { 'Content-Type': type, 'Larkpage-Status': status } });

describe('bridge object', () => {
  test('POSTs the command with its key and callbacks and reads the value by content type', async () => {
    const calls: { url: string; init: RequestInit }[] = [];
    const { bridge } = load((async (url: string, init: RequestInit) => {
      calls.push({ url, init });
      if (url.endsWith(encodeURIComponent('plugin:fs|exists'))) return answer('ok', 'true', 'application/json');
      if (url.endsWith(encodeURIComponent('plugin:fs|read_text_file')))
        return answer('ok', 'bytes', 'application/octet-stream');
      return answer('error', 'forbidden path: /x', 'text/plain');
    }) as unknown as typeof fetch);

    expect(await bridge.invoke('plugin:fs|exists', { path: 'a' })).toBe(true);
    const bytes = (await bridge.invoke('plugin:fs|read_text_file', { path: 'a' })) as ArrayBuffer;
    expect(new TextDecoder().decode(bytes)).toBe('bytes');
    await expect(bridge.invoke('plugin:fs|remove', { path: '/x' })).rejects.toBe('forbidden path: /x');

    const first = calls[0];
    expect(first.url).toBe('ipc://localhost/plugin%3Afs%7Cexists');
    const headers = first.init.headers as Record<string, string>;
    expect(headers['Larkpage-Invoke-Key']).toBe('k3y');
    expect(headers['Content-Type']).toBe('application/json');
    expect(first.init.body).toBe('{"path":"a"}');
    expect(Number(headers['Larkpage-Callback'])).not.toBe(Number(headers['Larkpage-Error']));
  });

  test('raw payloads go as bytes with their extra headers', async () => {
    let seen: RequestInit | undefined;
    const { bridge } = load((async (_: string, init: RequestInit) => {
      seen = init;
      return answer('ok', 'null', 'application/json');
    }) as unknown as typeof fetch);
    await bridge.invoke('plugin:fs|write_text_file', new Uint8Array([104, 105]), { headers: { path: 'a%2Fb' } });
    const headers = seen!.headers as Record<string, string>;
    expect(headers['Content-Type']).toBe('application/octet-stream');
    expect(headers.path).toBe('a%2Fb');
    expect(Array.from(seen!.body as Uint8Array)).toEqual([104, 105]);
  });

  test('a refused POST switches this and every later request to the message channel', async () => {
    let fetches = 0;
    const { bridge, posted } = load((async () => {
      fetches++;
      throw new TypeError('Load failed');
    }) as unknown as typeof fetch);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});

    const first = bridge.invoke('plugin:fs|write_text_file', new Uint8Array([1, 2]), { headers: { path: 'p' } });
    await vi.waitFor(() => expect(posted).toHaveLength(1));
    bridge.runCallback(posted[0].callback, null);
    await expect(first).resolves.toBeNull();

    const second = bridge.invoke('plugin:fs|exists', { path: 'q' });
    await vi.waitFor(() => expect(posted).toHaveLength(2));
    bridge.runCallback(posted[1].error, 'nope');
    await expect(second).rejects.toBe('nope');

    expect(fetches).toBe(1);
    expect(posted[0]).toMatchObject({ cmd: 'plugin:fs|write_text_file', payload: [1, 2], key: 'k3y' });
    expect(posted[1]).toMatchObject({ cmd: 'plugin:fs|exists', payload: { path: 'q' } });
    expect(warn).toHaveBeenCalledOnce();
  });

  test.each([
    ['Chromium', 256, CHROMIUM],
    ['WebKit', 8192, WEBKIT],
  ])('in %s at most %i POSTs are in flight; the rest wait their turn in order', async (_engine, limit, navigator) => {
    const pending: { body: string; answer: () => void }[] = [];
    const { bridge } = load(
      ((_url: string, init: RequestInit) =>
        new Promise<Response>((resolve) =>
          pending.push({ body: String(init.body), answer: () => resolve(answer('ok', 'null', 'application/json')) }),
        )) as unknown as typeof fetch,
      navigator,
    );
    const total = limit + 44;
    const calls = Array.from({ length: total }, (_, i) => bridge.invoke(`plugin:fs|exists`, { path: String(i) }));
    await vi.waitFor(() => expect(pending).toHaveLength(limit));
    pending[0].answer();
    pending[1].answer();
    await vi.waitFor(() => expect(pending).toHaveLength(limit + 2));
    expect(pending.slice(limit).map((p) => JSON.parse(p.body).path)).toEqual([String(limit), String(limit + 1)]);
    for (const p of pending.slice(2)) p.answer();
    await vi.waitFor(() => expect(pending).toHaveLength(total));
    for (const p of pending.slice(limit + 2)) p.answer();
    await Promise.all(calls);
  });
});

describe('callbacks', () => {
  test('one-shot pairs remove each other; a stale number only warns', () => {
    const { bridge } = load((async () => answer('ok', 'null', 'application/json')) as unknown as typeof fetch);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const seen: unknown[] = [];
    const once = bridge.transformCallback((v) => seen.push(v), true);
    const kept = bridge.transformCallback((v) => seen.push(v), false);
    bridge.runCallback(once, 1);
    bridge.runCallback(once, 2);
    bridge.runCallback(kept, 3);
    bridge.runCallback(kept, 4);
    expect(seen).toEqual([1, 3, 4]);
    expect(warn).toHaveBeenCalledOnce();
    expect(once >>> 0).toBe(once);
  });

  test('the globals are frozen and carry the window labels', () => {
    const { bridge, win } = load((async () => answer('ok', 'null', 'application/json')) as unknown as typeof fetch);
    expect(Object.isFrozen(bridge)).toBe(true);
    expect(Object.isFrozen(win.ipc)).toBe(true);
    expect(bridge.metadata.currentWindow.label).toBe('main');
    expect(bridge.metadata.currentWebview.label).toBe('main');
    expect(bridge.os).toBe('linux');
  });
});
