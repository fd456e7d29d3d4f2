// Placed in the real program's page by window_bench: waits until the project is open and writes
// how long opening took to bench/load.json in the application-data folder.
(() => {
  const marks = () => [
    performance.getEntriesByName('larkpage:open')[0],
    performance.getEntriesByName('larkpage:ready')[0],
  ];
  const look = () => {
    const [open, ready] = marks();
    if (!open || !ready) return void setTimeout(look, 20);
    const o = { baseDir: 14 };
    const title = document.querySelector('h1')?.textContent ?? '';
    const text = JSON.stringify({
      open_to_ready_ms: ready.startTime - open.startTime,
      ready_ms: ready.startTime,
      title,
    });
    window.__larkpage.invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } }).then(() =>
      window.__larkpage.invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
        headers: { path: encodeURIComponent('bench/load.json'), options: JSON.stringify(o) },
      }),
    );
  };
  document.addEventListener('DOMContentLoaded', look);
})();
