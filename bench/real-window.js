// Placed in the real program's page by window_bench for bench/real-window.browser.ts. Writes to
// the application-data folder: bench/start.json once the main screen's first frame has ended
// (the page's marks as wall-clock ms), bench/typing.json once 200 keys have been typed, with each
// key's time from keydown to the end of the next frame, and bench/scroll.json likewise for 60
// wheel steps. With bench/floor.json present, the scene's text is first moved out of the editor
// into a bare editable element in its place: the engine's floor for the same typing, plain
// (`{"kind": "bare"}`) or drawn by the page's own rules (`{"kind": "page"}`).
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
  const floor = async () => {
    const o14 = { path: 'bench/floor.json', options: o };
    if (!(await window.__larkpage.invoke('plugin:fs|exists', o14))) return;
    const { kind } = JSON.parse(
      new TextDecoder().decode(await window.__larkpage.invoke('plugin:fs|read_text_file', o14)),
    );
    let editor = null;
    while (!(editor = document.querySelector('.ProseMirror')?.closest('[data-editor]'))) {
      await new Promise((r) => setTimeout(r, 20));
    }
    const box = editor.getBoundingClientRect();
    const bare = document.createElement('div');
    bare.contentEditable = 'true';
    bare.spellcheck = true;
    bare.innerHTML = editor.querySelector('.ProseMirror').innerHTML;
    if (kind === 'page') bare.className = 'lp-text';
    else bare.style.cssText = 'font: 19px serif; line-height: 1.62; white-space: break-spaces';
    const pane = document.createElement('div');
    pane.style.cssText = `position: fixed; inset: 0; z-index: 99; overflow: auto; background: white; padding: ${box.top}px ${innerWidth - box.right}px 0 ${box.left}px`;
    pane.append(bare);
    document.body.replaceChildren(pane);
  };
  const look = async () => {
    const shown = epoch('larkpage:main-screen');
    if (shown === null) return void setTimeout(look, 20);
    await floor();
    void write('start.json', {
      main_screen_epoch_ms: shown,
      open_epoch_ms: epoch('larkpage:open'),
      ready_epoch_ms: epoch('larkpage:ready'),
      dcl_epoch_ms: performance.timeOrigin + performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      title: document.querySelector('h1')?.textContent ?? '',
    });
  };
  document.addEventListener('DOMContentLoaded', look);

  // The end of the next frame: the task that runs after its animation callbacks and its paint.
  // `started` runs in the frame's animation callbacks, `ended` after the frame.
  const nextFrame = (started, ended) =>
    requestAnimationFrame(() => {
      started();
      const channel = new MessageChannel();
      channel.port1.onmessage = ended;
      channel.port2.postMessage(0);
    });

  const latencies = [];
  const downs = [];
  // Where each key's time goes: to its keydown listener (delivery), to the frame's animation
  // callbacks (the wait for a frame), and the rest (the frame's own work).
  const delivered = [];
  const framed = [];
  window.addEventListener(
    'keydown',
    (event) => {
      if (latencies.length >= KEYS) return;
      const down = event.timeStamp;
      downs.push(down);
      delivered.push(performance.now() - down);
      nextFrame(
        () => framed.push(performance.now() - down),
        () => {
          latencies.push(performance.now() - down);
          if (latencies.length === KEYS)
            void write('typing.json', {
              latencies_ms: latencies,
              keydown_ms: downs,
              delivered_ms: delivered,
              frame_start_ms: framed,
            });
        },
      );
    },
    true,
  );

  // Wheel steps, each from its event to the end of the next frame: with the scroll done off the
  // main thread this is the main thread's part only, so the CPU per step is the fairer figure.
  const WHEELS = 60;
  const wheels = [];
  window.addEventListener(
    'wheel',
    (event) => {
      if (wheels.length >= WHEELS) return;
      const at = event.timeStamp;
      nextFrame(
        () => {},
        () => {
          wheels.push(performance.now() - at);
          if (wheels.length === WHEELS) void write('scroll.json', { latencies_ms: wheels });
        },
      );
    },
    { capture: true, passive: true },
  );
})();
