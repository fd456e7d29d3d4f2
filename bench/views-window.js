// Placed in the real program's page by window_bench: opens the Outline of the Manuscript of the
// project on disk, times showing it and keystrokes in one of its synopses, and writes the figures
// to bench/views.json in the application-data folder.
(() => {
  const o = { baseDir: 14 };
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (find) => {
    for (let waited = 0; waited < 60_000; waited += 20) {
      const found = find();
      if (found) return found;
      await wait(20);
    }
    throw new Error('timed out');
  };
  const row = (title) => document.querySelector(`[role="treeitem"][aria-label="${title}"]`);
  const pick = (title) => row(title).querySelector('.line').click();
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  // Up to the point where the DOM is updated and laid out, as the Chromium benches time it.
  const settle = async () => {
    await Promise.resolve();
    await Promise.resolve();
    void document.body.offsetHeight;
  };

  async function run() {
    await until(() => performance.getEntriesByName('larkpage:ready')[0] && row('Manuscript'));
    // The Binder draws only the rows in view: closing the roots brings the Trash row up.
    for (const title of ['Manuscript', 'Research']) {
      (await until(() => row(title))).querySelector('button[aria-label="Collapse"]').click();
      await wait(50);
    }
    await until(() => row('Trash'));
    pick('Trash');
    document.querySelector('[role="tab"][data-view="outline"]').click();
    await wait(300);
    const renders = [];
    for (let run = 0; run < 8; run++) {
      void document.body.offsetHeight;
      const start = performance.now();
      pick('Manuscript');
      await settle();
      renders.push(performance.now() - start);
      await wait(150);
      if (run < 7) {
        pick('Trash');
        await wait(150);
      }
    }
    const table = document.querySelector('[role="table"]');
    const rows = Number(table.getAttribute('aria-rowcount')) - 1;
    const field = table.querySelectorAll('textarea')[5];
    field.focus();
    // WebKit's clock ticks in whole milliseconds: each sample is the mean of 10 keystrokes.
    const keys = [];
    for (let s = 0; s < 20; s++) {
      await wait(20);
      const start = performance.now();
      for (let i = 0; i < 10; i++) {
        field.value += 'x';
        field.dispatchEvent(new InputEvent('input', { bubbles: true, data: 'x' }));
        await settle();
      }
      keys.push((performance.now() - start) / 10);
    }
    return { outline_ms: median(renders), rows, key_ms: median(keys) };
  }

  async function report(result) {
    const text = JSON.stringify(result);
    await window.__larkpage.invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } });
    await window.__larkpage.invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
      headers: { path: encodeURIComponent('bench/views.json'), options: JSON.stringify(o) },
    });
  }
  // A failure is written too, so that the bench says what went wrong instead of waiting out its time.
  document.addEventListener('DOMContentLoaded', () =>
    run().then(report, (error) => report({ error: `${error} at ${error && error.stack}` })),
  );
})();
