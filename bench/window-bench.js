// Placed in the real program's page by window_bench: times the bridge through WebKitGTK and
// writes the figures to bench/result.json in the application-data folder.
(() => {
  const loadedAt = { dcl: 0 };
  document.addEventListener('DOMContentLoaded', () => {
    loadedAt.dcl = performance.timeOrigin + performance.now();
    setTimeout(run, 1500);
  });
  const o = { baseDir: 14 };
  const write = (path, text) =>
    window.__larkpage.invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
      headers: { path: encodeURIComponent(path), options: JSON.stringify(o) },
    });
  const pct = (xs, p) => xs.slice().sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

  async function run() {
    await window.__larkpage.invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } });
    for (let i = 0; i < 50; i++) await write('bench/warm.json', '{"i":' + i + '}');
    // WebKit's clock ticks in whole milliseconds: each sample is the mean of 10 round trips.
    const samples = [];
    for (let s = 0; s < 100; s++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) await write('bench/seq.json', '{"s":' + s + ',"i":' + i + '}');
      samples.push((performance.now() - t0) / 10);
    }
    const exists = [];
    for (let s = 0; s < 50; s++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) await window.__larkpage.invoke('plugin:fs|exists', { path: 'bench', options: o });
      exists.push((performance.now() - t0) / 10);
    }
    const t0 = performance.now();
    await Promise.all(Array.from({ length: 1000 }, (_, i) => write(`bench/c${i % 50}.json`, '{"i":' + i + '}')));
    const concurrent = performance.now() - t0;
    const result = {
      dcl_epoch_ms: loadedAt.dcl,
      seq_p50_ms: pct(samples, 0.5),
      seq_p99_ms: pct(samples, 0.99),
      concurrent_ms: concurrent,
      exists_p50_ms: pct(exists, 0.5),
    };
    await write('bench/result.json', JSON.stringify(result));
  }
})();
