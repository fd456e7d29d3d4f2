/**
 * Builds deferred editors a few at a time, so that scrolling a long Write view never waits on a
 * burst of them: each frame takes jobs until its share of time is spent.
 */

/** Time a frame may spend building editors. */
export const BUILD_SLICE_MS = 8;

const jobs: (() => void)[] = [];
let frame = 0;

function run(): void {
  frame = 0;
  const start = performance.now();
  while (jobs.length > 0) {
    jobs.shift()!();
    if (performance.now() - start >= BUILD_SLICE_MS) break;
  }
  if (jobs.length > 0) frame = requestAnimationFrame(run);
}

/** Queues a build; the returned function withdraws it if it has not run yet. */
export function queueBuild(job: () => void): () => void {
  jobs.push(job);
  if (!frame) frame = requestAnimationFrame(run);
  return () => {
    const at = jobs.indexOf(job);
    if (at !== -1) jobs.splice(at, 1);
  };
}
