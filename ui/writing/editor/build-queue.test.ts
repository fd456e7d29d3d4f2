import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { BUILD_SLICE_MS, queueBuild } from './build-queue';

describe('queueBuild', () => {
  let now = 0;
  let frames: FrameRequestCallback[] = [];
  const nextFrame = () => {
    const due = frames;
    frames = [];
    for (const f of due) f(now);
  };
  /** A build that takes `ms` of the clock and records its name. */
  const build = (ran: string[], name: string, ms: number) => () => {
    ran.push(name);
    now += ms;
  };

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    vi.spyOn(performance, 'now').mockImplementation(() => now);
    vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  test('the first turn runs in the next task, with no frame; the rest one slice per frame', () => {
    const ran: string[] = [];
    for (const name of ['a', 'b', 'c', 'd', 'e']) queueBuild(build(ran, name, BUILD_SLICE_MS / 2));
    expect(ran).toEqual([]);
    vi.advanceTimersByTime(0);
    // No frame has come (on a first start the compositor may hold it back): the first slice ran anyway.
    expect(ran).toEqual(['a', 'b']);
    nextFrame();
    expect(ran).toEqual(['a', 'b', 'c', 'd']);
    nextFrame();
    expect(ran).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect(frames).toEqual([]);
    // Drained: a later build is again taken in the next task.
    queueBuild(build(ran, 'f', 1));
    vi.advanceTimersByTime(0);
    expect(ran.at(-1)).toBe('f');
    expect(frames).toEqual([]);
  });

  test('a withdrawn build never runs, whether its turn was to come in a task or in a frame', () => {
    const ran: string[] = [];
    const withdrawFirst = queueBuild(build(ran, 'a', BUILD_SLICE_MS));
    queueBuild(build(ran, 'b', BUILD_SLICE_MS));
    const withdrawLate = queueBuild(build(ran, 'c', BUILD_SLICE_MS));
    queueBuild(build(ran, 'd', BUILD_SLICE_MS));
    withdrawFirst();
    vi.advanceTimersByTime(0);
    expect(ran).toEqual(['b']);
    withdrawLate();
    nextFrame();
    expect(ran).toEqual(['b', 'd']);
    expect(frames).toEqual([]);
  });
});
