/**
 * Builds deferred editors a few at a time, so that scrolling a long Write view never waits on a
 * burst of them: each turn takes jobs until its share of time is spent.
 */

/** Time a turn may spend building editors. */
export const BUILD_SLICE_MS = 8;

const jobs: (() => void)[] = [];
let scheduled = false;

function run(): void {
  const start = performance.now();
  while (jobs.length > 0) {
    jobs.shift()!();
    if (performance.now() - start >= BUILD_SLICE_MS) break;
  }
  if (jobs.length > 0) requestAnimationFrame(run);
  else scheduled = false;
}

/**
 * Queues a build; the returned function withdraws it if it has not run yet. The first turn runs
 * in the task after this one and each further turn in a frame of its own: a first turn that
 * waited for a frame waited, on a first start, behind the compositor's shader compiles.
 */
export function queueBuild(job: () => void): () => void {
  jobs.push(job);
  if (!scheduled) {
    scheduled = true;
    setTimeout(run);
  }
  return () => {
    const at = jobs.indexOf(job);
    if (at !== -1) jobs.splice(at, 1);
  };
}
