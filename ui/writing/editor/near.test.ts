// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { whenNear } from './near';

/** An observer the test drives: it reports only what the test says came near. */
class FakeObserver {
  static made: FakeObserver[] = [];
  readonly watched = new Set<Element>();
  disconnected = false;
  constructor(
    readonly report: (entries: { target: Element; isIntersecting: boolean }[]) => void,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.made.push(this);
  }
  observe(target: Element) {
    this.watched.add(target);
  }
  unobserve(target: Element) {
    this.watched.delete(target);
  }
  disconnect() {
    this.disconnected = true;
    this.watched.clear();
  }
  /** Reports the targets as the engine would: the ones given near, the rest of the batch not. */
  show(near: Element[], far: Element[] = []) {
    this.report([
      ...near.map((target) => ({ target, isIntersecting: true })),
      ...far.map((target) => ({ target, isIntersecting: false })),
    ]);
  }
}

const elements = (n: number) => Array.from({ length: n }, () => document.createElement('div'));

describe('whenNear', () => {
  beforeEach(() => {
    FakeObserver.made = [];
    vi.stubGlobal('IntersectionObserver', FakeObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  test('the targets of one scroller share one observer, and each is told once, only when near', () => {
    const root = document.createElement('div');
    const targets = elements(3);
    const told: number[] = [];
    targets.forEach((t, i) => whenNear(t, root, '1600px 0px', () => told.push(i)));
    expect(FakeObserver.made).toHaveLength(1);
    const [observer] = FakeObserver.made;
    expect(observer.options).toMatchObject({ root, rootMargin: '1600px 0px' });
    observer.show([targets[1]], [targets[0]]);
    observer.show([targets[1]]);
    expect(told).toEqual([1]);
    expect([...observer.watched]).toEqual([targets[0], targets[2]]);
  });

  test('a stopped target is never told; the observer goes once nothing is left, and a later target gets a new one', () => {
    const root = document.createElement('div');
    const [a, b] = elements(2);
    const told: string[] = [];
    const stopA = whenNear(a, root, '0px', () => told.push('a'));
    whenNear(b, root, '0px', () => told.push('b'));
    const [first] = FakeObserver.made;
    stopA();
    first.show([a, b]);
    expect(told).toEqual(['b']);
    expect(first.disconnected).toBe(true);
    stopA();
    const c = document.createElement('div');
    whenNear(c, root, '0px', () => told.push('c'));
    expect(FakeObserver.made).toHaveLength(2);
    FakeObserver.made[1].show([c]);
    expect(told).toEqual(['b', 'c']);
  });

  test('other scrollers and other margins get observers of their own', () => {
    const [r1, r2] = elements(2);
    const [a, b, c, d] = elements(4);
    whenNear(a, r1, '0px', () => {});
    whenNear(b, r2, '0px', () => {});
    whenNear(c, r1, '10px', () => {});
    whenNear(d, null, '0px', () => {});
    expect(FakeObserver.made.map((o) => [o.options.root, o.options.rootMargin])).toEqual([
      [r1, '0px'],
      [r2, '0px'],
      [r1, '10px'],
      [null, '0px'],
    ]);
  });
});
