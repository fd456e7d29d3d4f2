/**
 * Imported first by the main script: starts the worker that sets up the locale formats on another
 * thread while the main thread runs the rest of the script and opens the project.
 */
try {
  new Worker(new URL('./warm.worker.ts', import.meta.url), { name: 'intl-warm' });
} catch {
  // Only a head start: without it the page's first formatter pays the set-up itself.
}
