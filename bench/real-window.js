// Placed in the real program's page by window_bench for bench/real-window.browser.ts. Writes to
// the application-data folder: bench/start.json once the main screen's first frame has ended
// (the page's marks as wall-clock ms), and bench/typing.json once 200 keys have been typed, with
// each key's time from keydown to the end of the next frame.
(() => {
  const KEYS = 200;
  const o = { baseDir: 14 };
  const write = async (name, value) => {
    await window.__larkpage.invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } });
    await window.__larkpage.invoke('plugin:fs|write_text_file', new TextEncoder().encode(JSON.stringify(value)), {
      headers: { path: encodeURIComponent('bench/' + name), options: JSON.stringify(o) },
    });
  };
  const epoch = (name) => {
    const [mark] = performance.getEntriesByName(name);
    return mark ? performance.timeOrigin + mark.startTime : null;
  };
  const look = () => {
    const shown = epoch('larkpage:main-screen');
    if (shown === null) return void setTimeout(look, 20);
    void write('start.json', {
      main_screen_epoch_ms: shown,
      open_epoch_ms: epoch('larkpage:open'),
      ready_epoch_ms: epoch('larkpage:ready'),
      dcl_epoch_ms: performance.timeOrigin + performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      title: document.querySelector('h1')?.textContent ?? '',
    });
  };
  document.addEventListener('DOMContentLoaded', look);

  // The end of a frame: the task that runs after the frame's animation callbacks and its paint.
  const latencies = [];
  const downs = [];
  window.addEventListener(
    'keydown',
    (event) => {
      if (latencies.length >= KEYS) return;
      const down = event.timeStamp;
      downs.push(down);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          latencies.push(performance.now() - down);
          if (latencies.length === KEYS) void write('typing.json', { latencies_ms: latencies, keydown_ms: downs });
        };
        channel.port2.postMessage(0);
      });
    },
    true,
  );
})();
