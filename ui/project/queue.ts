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
}
