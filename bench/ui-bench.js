// Placed in the real program's page by window_bench once the large project is on disk: times a
// search keystroke and the Compile preview after an option change through WebKitGTK, and writes
// the figures to bench/ui.json in the application-data folder.
(() => {
  const o = { baseDir: 14 };
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (find) => {
    for (;;) {
      const found = find();
      if (found) return found;
      await wait(50);
    }
  };
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const type = (field, text) => {
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  // As the Chromium bench does: from the change until the view has updated and the page is laid out.
  const timed = async (act) => {
    await wait(30);
    void document.body.offsetHeight;
    const start = performance.now();
    act();
    await Promise.resolve();
    await Promise.resolve();
    void document.body.offsetHeight;
    return performance.now() - start;
  };
  const samples = async (runs, before, act) => {
    const xs = [];
    for (let i = 0; i < runs; i++) {
      before();
      xs.push(await timed(act));
    }
    return median(xs.slice(2));
  };

  async function run() {
    await until(() => performance.getEntriesByName('larkpage:ready')[0]);
    const field = await until(() => document.getElementById('binder-search'));
    await wait(1500);
    const out = { title: document.querySelector('h1')?.textContent ?? '' };
    type(field, 'salt');
    await wait(200);
    out.search_many_ms = await samples(
      12,
      () => type(field, 'sal'),
      () => type(field, 'salt'),
    );
    out.search_none_ms = await samples(
      12,
      () => type(field, 'zqx'),
      () => type(field, 'zqxw'),
    );
    type(field, '');
    document.querySelector('button[aria-label="Compile"]').click();
    const box = await until(() => document.querySelector('[role="dialog"] input[type="checkbox"]'));
    for (const format of ['manuscript', 'reader', 'markdown']) {
      document.querySelector(`input[name="compile-format"][value="${format}"]`).click();
      await wait(500);
      out[`preview_${format}_ms`] = await samples(
        7,
        () => {},
        () => box.click(),
      );
    }
    const text = JSON.stringify(out);
    await window.__larkpage.invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } });
    await window.__larkpage.invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
      headers: { path: encodeURIComponent('bench/ui.json'), options: JSON.stringify(o) },
    });
  }
  document.addEventListener('DOMContentLoaded', () => void run());
})();
