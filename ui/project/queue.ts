/** Per-path write queues: one operation at a time per path, in request order. */

/** Runs operations on one path one after another; a failure never blocks those behind it. */
export class WriteQueues {
  // The last operation enqueued per path, settled either way; entries are kept for the store's life.
  readonly #last = new Map<string, Promise<void>>();

  /** Runs op after everything already enqueued on path; the result is op's own. */
  enqueue<T>(path: string, op: () => Promise<T>): Promise<T> {
    const before = this.#last.get(path) ?? Promise.resolve();
    const run = before.then(op);
    this.#last.set(
      path,
      run.then(
        () => undefined,
        () => undefined,
      ),
    );
    return run;
  }

  /** Resolves once every operation enqueued so far, and any enqueued meanwhile, has finished. */
  async settled(): Promise<void> {
    for (;;) {
      const last = [...this.#last.values()];
      await Promise.all(last);
      // A caller that chained a next operation on one that just finished enqueues it from a
      // continuation: give those a turn, then look again.
      await new Promise((done) => setTimeout(done, 0));
      const now = [...this.#last.values()];
      if (now.length === last.length && now.every((p, k) => p === last[k])) return;
    }
  }
}

/**
 * Runs op for every item with at most width in flight; after the first failure no new one starts,
 * and the result fails with that failure once those in flight have settled.
 */
export async function inLanes<T>(items: readonly T[], width: number, op: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  let failed = false;
  const lane = async () => {
    while (!failed && next < items.length) {
      try {
        await op(items[next++]);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  const results = await Promise.allSettled(Array.from({ length: Math.min(width, items.length) }, lane));
  const failure = results.find((r) => r.status === 'rejected');
  if (failure) throw (failure as PromiseRejectedResult).reason;
}
