// Placed in the real program's page by window_bench for bench/start-timeline.browser.ts. Once the
// main screen's first frame has ended, and a set time after it (a second unless the bench says), writes
// bench/timeline.json: the page's marks, its navigation and first paint, the first live editor,
// and the start of each of its first animation frames, as wall-clock ms.
(() => {
  // LARKPAGE_BENCH_TIMELINE_CSS: rules laid over the page's own, to see what a kind of layer costs.
  const css = __TIMELINE_CSS__;
  const after = __TIMELINE_AFTER__;
  if (css) {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    document.adoptedStyleSheets = [sheet];
  }
  const o = { baseDir: 14 };
  const frames = [];
  // Not past the main screen's first frames: the loop itself keeps the page drawing every frame,
  // and would hide when it goes quiet.
  const tick = () => {
    frames.push(performance.timeOrigin + performance.now());
    const [shown] = performance.getEntriesByName('larkpage:main-screen');
    if (frames.length < 30 && !(shown && performance.now() > shown.startTime + 200)) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const at = (ms) => performance.timeOrigin + ms;
  // The editing engine replaces each stand-in with a live editor: the first one's arrival.
  const marks = [];
  new MutationObserver((_, observer) => {
    if (!document.querySelector('.ProseMirror')) return;
    marks.push(['first live editor', performance.timeOrigin + performance.now()]);
    observer.disconnect();
  }).observe(document, { childList: true, subtree: true });
  const look = async () => {
    if (performance.getEntriesByName('larkpage:main-screen').length === 0) return void setTimeout(look, 20);
    await new Promise((r) => setTimeout(r, after));
    const [nav] = performance.getEntriesByType('navigation');
    const events = [
      ['navigation start', performance.timeOrigin],
      ['index.html received', at(nav.responseEnd)],
      ['DOMContentLoaded', at(nav.domContentLoadedEventEnd)],
      ...performance.getEntriesByType('paint').map((p) => [p.name, at(p.startTime)]),
      ...performance.getEntriesByType('mark').map((m) => [m.name, at(m.startTime)]),
      ...marks,
    ].sort((a, b) => a[1] - b[1]);
    const text = JSON.stringify({ events, frames });
    await window.__larkpage.invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } });
    await window.__larkpage.invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
      headers: { path: encodeURIComponent('bench/timeline.json'), options: JSON.stringify(o) },
    });
  };
  document.addEventListener('DOMContentLoaded', () => {
    // In a page other than the program's (LARKPAGE_BENCH_PAGE) its first frame stands for the main screen.
    if (!document.getElementById('app')) {
      requestAnimationFrame(() => setTimeout(() => performance.mark('larkpage:main-screen')));
    }
    void look();
  });
})();
