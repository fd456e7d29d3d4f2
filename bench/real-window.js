// Placed in the real program's page by window_bench for bench/real-window.browser.ts. Writes to
// the application-data folder: bench/start.json once the main screen's first frame has ended
// (the page's marks as wall-clock ms), bench/typing.json once 200 keys have been typed, with the
// times of each key's frame (bench/page-events.js), and bench/scroll.json likewise for 60 wheel
// steps. With bench/floor.json present, the scene's text is first moved out of the editor
// into a bare editable element in its place: the engine's floor for the same typing, plain
// (`{"kind": "bare"}`) or drawn by the page's own rules (`{"kind": "page"}`).
(() => {
  const KEYS = 200;
  const WHEELS = 60;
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
    const line = editor.querySelector('.ProseMirror > *').getBoundingClientRect().top;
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
    // The bench clicks on the editor's first line: the bare element's first paragraph must lie
    // there too, not below its default top margin, or the keys go into a new line above the text.
    const shift = bare.firstElementChild.getBoundingClientRect().top - line;
    pane.style.paddingTop = `${box.top - shift}px`;
  };
  // In a page other than the program's (the engine's floor) its first frame stands for the main screen.
  const floorPage = () => {
    if (!document.getElementById('app'))
      requestAnimationFrame(() => setTimeout(() => performance.mark('larkpage:main-screen')));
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
  document.addEventListener('DOMContentLoaded', () => {
    floorPage();
    void look();
  });

  window.addEventListener(
    'keydown',
    recordEvents(KEYS, (keys) => void write('typing.json', keys)),
    true,
  );
  // Wheel steps likewise: with the scroll done off the main thread this is the main thread's part
  // only, so the CPU per step is the fairer figure.
  window.addEventListener(
    'wheel',
    recordEvents(WHEELS, (steps) => void write('scroll.json', steps)),
    {
      capture: true,
      passive: true,
    },
  );
})();
