// Placed in the real program's page by window_bench for bench/start-timeline.browser.ts. Once the
// main screen's first frame has ended, and a second after it, writes bench/timeline.json: the
// page's marks, its navigation and first paint, and the start of each of its first animation
// frames, as wall-clock ms.
(() => {
  // LARKPAGE_BENCH_TIMELINE_CSS: rules laid over the page's own, to see what a kind of layer costs.
  const css = __TIMELINE_CSS__;
  if (css) {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    document.adoptedStyleSheets = [sheet];
  }
  const o = { baseDir: 14 };
  const frames = [];
  const tick = () => {
    frames.push(performance.timeOrigin + performance.now());
    if (frames.length < 30) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const at = (ms) => performance.timeOrigin + ms;
  const look = async () => {
    if (performance.getEntriesByName('larkpage:main-screen').length === 0) return void setTimeout(look, 20);
    await new Promise((r) => setTimeout(r, 1000));
    const [nav] = performance.getEntriesByType('navigation');
    const events = [
      ['navigation start', performance.timeOrigin],
      ['index.html received', at(nav.responseEnd)],
      ['DOMContentLoaded', at(nav.domContentLoadedEventEnd)],
      ...performance.getEntriesByType('paint').map((p) => [p.name, at(p.startTime)]),
      ...performance.getEntriesByType('mark').map((m) => [m.name, at(m.startTime)]),
    ];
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
