// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { exposeFlush, FLUSH_GLOBAL, INPUT_QUIET_MS, INPUT_WAIT_MAX_MS } from './closing';

let teardown: () => void;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance', 'Date'] });
  teardown = exposeFlush(window);
});
afterEach(() => {
  teardown();
  vi.useRealTimers();
});

const key = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));

describe('the flush the host calls before the window closes', () => {
  // Key times relative to the host's call: keys typed before the close may reach the page after it.
  test.each([
    ['the last key came a while ago: at once', [-400], 0],
    ['keys are still coming: once they have paused', [-100, 0, 100, 200, 300], 300 + INPUT_QUIET_MS],
    ['keys never pause: no later than the cap', Array.from({ length: 40 }, (_, i) => i * 100 - 100), INPUT_WAIT_MAX_MS],
  ])('answers when %s', async (_, keysAt, expected) => {
    const callAt = 1000;
    let answeredAt = -1;
    const flush = (window as unknown as Record<string, () => Promise<boolean>>)[FLUSH_GLOBAL];
    for (const at of keysAt) setTimeout(key, callAt + at);
    setTimeout(() => void flush().then(() => (answeredAt = performance.now() - callAt)), callAt);
    await vi.advanceTimersByTimeAsync(callAt + 6000);
    // The flush looks again every 20 ms.
    expect(answeredAt).toBeGreaterThanOrEqual(expected);
    expect(answeredAt).toBeLessThanOrEqual(expected + 20);
  });
});
