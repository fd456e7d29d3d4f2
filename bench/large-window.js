// Placed in the real program's page by window_bench for bench/large-window.browser.ts. Reads its
// job from bench/job.json in the application-data folder and, once the bench writes bench/go,
// times it in the page. Writes bench/start.json once the main screen's first frame has ended and
// bench/result.json with the job's figures (wall-clock ms, so the bench can set them beside the
// CPU it samples). A job that aims puts the caret, on the next click, at the end of the section (or
// bare paragraph) in the middle, and writes bench/typing.json once 200 keys have been typed.
(() => {
  const KEYS = 200;
  const o = { baseDir: 14 };
  const bridge = () => window.__larkpage;
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const now = () => performance.timeOrigin + performance.now();
  // The end of a frame: the task that runs after the frame's animation callbacks and its paint.
  const frameEnd = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const until = async (find, ms = 120_000) => {
    for (const deadline = Date.now() + ms; Date.now() < deadline; await wait(10)) {
      const found = find();
      if (found) return found;
    }
    throw new Error('timed out');
  };
  const write = async (name, value) => {
    await bridge().invoke('plugin:fs|mkdir', { path: 'bench', options: { ...o, recursive: true } });
    await bridge().invoke('plugin:fs|write_text_file', new TextEncoder().encode(JSON.stringify(value)), {
      headers: { path: encodeURIComponent('bench/' + name), options: JSON.stringify(o) },
    });
  };
  const readBytes = (path) => bridge().invoke('plugin:fs|read_text_file', { path, options: o });
  const exists = (path) => bridge().invoke('plugin:fs|exists', { path, options: o });
  const epoch = (name) => {
    const [mark] = performance.getEntriesByName(name);
    return mark ? performance.timeOrigin + mark.startTime : null;
  };
  const row = (title) => document.querySelector(`[role="treeitem"][aria-label="${title}"]`);
  const status = () => document.querySelector('header [role="status"]')?.textContent ?? '';

  const jobs = {
    /** The Write view of a folder: its row clicked to the first frame with its sections. */
    async folder({ folder, trace }) {
      const line = (await until(() => row(folder))).querySelector('.line');
      const click = now();
      if (trace) traceFrames(click);
      line.click();
      await until(() => document.querySelector('[data-section]'));
      await frameEnd();
      return { click_epoch_ms: click, first_screen_epoch_ms: now() };
    },
    /** A document: its row clicked to the frame after its editor holds the whole text. */
    async document({ title, length }) {
      const line = (await until(() => row(title))).querySelector('.line');
      const click = now();
      line.click();
      const long = () => (document.querySelector('.ProseMirror p')?.firstChild?.length ?? 0) >= length;
      await until(long);
      await frameEnd();
      return { click_epoch_ms: click, first_screen_epoch_ms: now() };
    },
    /**
     * The floor of the above: the same text in a bare editable element over the page; or, as the
     * Write view lays it out, in that many editable sections of 5 paragraphs of 60 words, each
     * left out of layout while out of sight.
     */
    async bare({ length, sections }) {
      const div = document.createElement('div');
      div.id = 'bench-bare';
      div.style.cssText =
        'position: fixed; inset: 0; z-index: 9; overflow: auto; background: white; font: 19px serif; white-space: break-spaces; padding: 0 300px';
      const editable = (paragraphs, words) => {
        const e = document.createElement('div');
        e.contentEditable = 'true';
        for (let i = 0; i < paragraphs; i++) {
          const p = document.createElement('p');
          p.textContent = 'word '.repeat(words);
          e.append(p);
        }
        return e;
      };
      const parts = sections
        ? Array.from({ length: sections }, () => {
            const e = editable(5, 60);
            e.style.cssText = 'content-visibility: auto; contain-intrinsic-size: auto 1500px';
            return e;
          })
        : [editable(1, Math.ceil(length / 5))];
      const click = now();
      div.append(...parts);
      document.body.append(div);
      await frameEnd();
      return { click_epoch_ms: click, first_screen_epoch_ms: now() };
    },
    /** A backup handed to the main screen's file chooser, to the project opened from it and saved. */
    async import({ file }) {
      const bytes = await readBytes(file);
      const chosen = new DataTransfer();
      chosen.items.add(new File([bytes], 'backup.json', { type: 'application/json' }));
      const input = document.querySelector('input.chooser');
      input.files = chosen.files;
      const click = now();
      input.dispatchEvent(new Event('change', { bubbles: true }));
      await until(() => document.body.textContent.includes('Project opened from backup'));
      const opened = now();
      await until(() => /^\s*Saved/.test(status()));
      return { click_epoch_ms: click, opened_epoch_ms: opened, saved_epoch_ms: now() };
    },
    /** The bridge's own cost for as many reads as a load, and writes and renames as an import: their floors. */
    async requests({ count, reads, path }) {
      const t = now();
      await Promise.all(Array.from({ length: reads }, () => readBytes(path)));
      const read = now();
      await bridge().invoke('plugin:fs|mkdir', { path: 'floor', options: { ...o, recursive: true } });
      const bytes = new TextEncoder().encode('{"html":"<p>A line.</p>"}');
      await Promise.all(
        Array.from({ length: count }, (_, i) =>
          bridge().invoke('plugin:fs|write_text_file', bytes, {
            headers: { path: encodeURIComponent(`floor/${i}.json`), options: JSON.stringify(o) },
          }),
        ),
      );
      const written = now();
      await Promise.all(
        Array.from({ length: count }, (_, i) =>
          bridge().invoke('plugin:fs|rename', {
            oldPath: `floor/${i}.json`,
            newPath: `floor/${i}.moved`,
            options: { oldPathBaseDir: 14, newPathBaseDir: 14 },
          }),
        ),
      );
      return { click_epoch_ms: t, read_epoch_ms: read, written_epoch_ms: written, moved_epoch_ms: now() };
    },
  };

  // Each frame's start for 3 s from the click, with the sections and editors on the page then:
  // where the busy period goes, frame by frame (the frames it asks for keep the page busier).
  function traceFrames(click) {
    const frames = [];
    const tick = () => {
      const at = now() - click;
      frames.push([
        Math.round(at),
        document.querySelectorAll('[data-section]').length,
        document.querySelectorAll('.ProseMirror').length,
      ]);
      if (at < 3000) requestAnimationFrame(tick);
      else void write('frames.json', frames);
    };
    requestAnimationFrame(tick);
  }

  // Puts the caret at the end of the section in the middle, on the first click after the job.
  function aim() {
    document.addEventListener(
      'click',
      () =>
        setTimeout(async () => {
          const bare = document.getElementById('bench-bare');
          const sections = [...document.querySelectorAll(bare ? '#bench-bare > [contenteditable]' : '[data-section]')];
          const middle = sections[Math.floor(sections.length / 2)];
          middle.scrollIntoView({ block: 'center' });
          const editor = bare ? middle : await until(() => middle.querySelector('.ProseMirror'));
          editor.focus();
          const range = document.createRange();
          range.selectNodeContents(editor.lastElementChild);
          range.collapse(false);
          getSelection().removeAllRanges();
          getSelection().addRange(range);
          await frameEnd();
          await write('aimed.json', { of: sections.length });
        }, 50),
      { once: true, capture: true },
    );
    window.addEventListener(
      'keydown',
      recordEvents(KEYS, (keys) => void write('typing.json', keys)),
      true,
    );
  }

  async function run() {
    const shown = await until(() => epoch('larkpage:main-screen'));
    await write('start.json', {
      main_screen_epoch_ms: shown,
      open_epoch_ms: epoch('larkpage:open'),
      ready_epoch_ms: epoch('larkpage:ready'),
      dcl_epoch_ms: performance.timeOrigin + performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      title: document.querySelector('h1')?.textContent ?? '',
    });
    const job = JSON.parse(new TextDecoder().decode(await readBytes('bench/job.json')));
    if (!jobs[job.kind]) return;
    for (;;) {
      if (await exists('bench/go')) break;
      await wait(20);
    }
    const result = await jobs[job.kind](job);
    if (job.aim) aim();
    await write('result.json', result);
  }
  // A failure is written too, so that the bench says what went wrong instead of waiting out its time.
  document.addEventListener('DOMContentLoaded', () =>
    run().catch((error) => write('result.json', { error: `${error} at ${error && error.stack}` })),
  );
})();
