import { afterEach, expect, test, vi } from 'vitest';
import type { HostBridge } from './core';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.resetModules();
});

test('requests made before the bridge exists wait for it and go out in order', async () => {
  vi.useFakeTimers();
  const win: { __larkpage?: HostBridge } = {};
  vi.stubGlobal('window', win);
  const { invoke } = await import('./core');
  const { inHost } = await import('./detect');
  expect(inHost()).toBe(false);

  const sent: string[] = [];
  const a = invoke('plugin:fs|exists', { path: 'a' });
  const b = invoke('plugin:fs|exists', { path: 'b' });
  await vi.advanceTimersByTimeAsync(120);
  expect(sent).toEqual([]);

  win.__larkpage = {
    invoke: async (cmd: string, payload?: unknown) => {
      sent.push((payload as { path: string }).path);
      return cmd;
    },
  } as unknown as HostBridge;
  await vi.advanceTimersByTimeAsync(50);
  expect(await Promise.all([a, b])).toEqual(['plugin:fs|exists', 'plugin:fs|exists']);
  expect(sent).toEqual(['a', 'b']);
  expect(inHost()).toBe(true);
});
