// Placed in the real program's page by window_bench (tests/window/load.sh): once the project is
// open, sends 10,000 bridge requests at once, then writes 50 MiB and reads it back, and writes
// what it saw to load/result.json in the application-data folder. Every answer is checked
// against the one its own request must get, so an answer lost, crossed or wrong shows.
(() => {
  const o = { baseDir: 14 };
  const bridge = () => window.__larkpage;
  const write = (path, bytes) =>
    bridge().invoke('plugin:fs|write_text_file', bytes, {
      headers: { path: encodeURIComponent(path), options: JSON.stringify(o) },
    });
  const read = (path) => bridge().invoke('plugin:fs|read_text_file', { path, options: o });
  const exists = (path) => bridge().invoke('plugin:fs|exists', { path, options: o });
  const utf8 = new TextEncoder();
  // A request the host never answers must fail the run, not hang it.
  const within = (promise, what) =>
    Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error(what())), 30000))]);
  const text = (bytes) => new TextDecoder().decode(bytes);

  // A fall-back to the message channel means an HTTP request of the bridge failed under load.
  const warnings = [];
  const warn = console.warn.bind(console);
  console.warn = (...args) => {
    warnings.push(args.map(String).join(' '));
    warn(...args);
  };

  // Pointer motion reaches the page only through the host's main loop: the longest gap between
  // two motions while a phase runs is the longest the host left its window unanswered.
  const moves = [];
  addEventListener('pointermove', () => moves.push(performance.now()), { capture: true, passive: true });
  const during = (from, to) => {
    const inside = [from, ...moves.filter((t) => t >= from && t <= to), to];
    let gap = 0;
    for (let i = 1; i < inside.length; i++) gap = Math.max(gap, inside[i] - inside[i - 1]);
    const epoch = performance.timeOrigin;
    return { moves: inside.length - 2, longest_gap_ms: gap, from_epoch_ms: epoch + from, to_epoch_ms: epoch + to };
  };

  const FILES = 100;
  const BURST = 10000;
  const fileText = (k) => `file ${k} — «${'é'.repeat(k % 7)}» ${'x'.repeat(k * 13)}\n`;

  // Request i of the burst and the answer it must get: three kinds of answer (bytes, JSON, error
  // text), each naming its own request.
  function request(i) {
    const k = i % FILES;
    switch (i % 4) {
      case 0:
      case 1:
        return [read(`load/f${k}.txt`), (v) => text(v) === fileText(k)];
      case 2:
        return i % 8 === 2
          ? [exists(`load/f${k}.txt`), (v) => v === true]
          : [exists(`load/none${i}`), (v) => v === false];
      default:
        return [
          read(`load/missing${i}.txt`).then(
            () => 'answered as found',
            (e) => ({ error: String(e) }),
          ),
          (v) => typeof v === 'object' && v.error.includes(`load/missing${i}.txt`) && /No such file/.test(v.error),
        ];
    }
  }

  async function burst() {
    let answered = 0;
    let wrong = 0;
    const samples = [];
    const t0 = performance.now();
    const all = Array.from({ length: BURST }, (_, i) => {
      const [answer, right] = request(i);
      return answer.then(
        (v) => {
          answered++;
          if (!right(v)) (wrong++, samples.length < 5 && samples.push({ i, v: String(v).slice(0, 120) }));
        },
        (e) => {
          answered++;
          wrong++;
          if (samples.length < 5) samples.push({ i, rejected: String(e).slice(0, 120) });
        },
      );
    });
    // A small request sent once the burst is out waits its turn, and is answered.
    const probeSent = performance.now();
    const probe = exists('load/f0.txt').then((v) => ({ value: v, ms: performance.now() - probeSent }));
    await within(Promise.all(all), () => `${BURST - answered} of the ${BURST} requests got no answer in 30 s`);
    const t1 = performance.now();
    const probed = await within(probe, () => 'the small request behind the burst got no answer');
    return { burst_ms: t1 - t0, answered, wrong, samples, probe: probed, window: during(t0, t1) };
  }

  async function big() {
    const SIZE = 50 * 1024 * 1024;
    const line = utf8.encode('line — é ü 字 ');
    const bytes = new Uint8Array(SIZE);
    // Each line carries its offset, so bytes moved or dropped anywhere do not compare equal.
    for (let at = 0, n = 0; at < SIZE; n++) {
      const head = utf8.encode(`${n} `);
      bytes.set(head.subarray(0, SIZE - at), at);
      at += head.length;
      if (at < SIZE) (bytes.set(line.subarray(0, SIZE - at), at), (at += line.length));
      if (at < SIZE) bytes[at++] = 10;
    }
    const t0 = performance.now();
    const written = write('load/big.txt', bytes);
    const probeSent = performance.now();
    const probe = exists('load/f1.txt').then((v) => ({ value: v, ms: performance.now() - probeSent }));
    await within(written, () => 'the 50 MiB write got no answer in 30 s');
    const t1 = performance.now();
    const back = new Uint8Array(await within(read('load/big.txt'), () => 'the 50 MiB read got no answer in 30 s'));
    const t2 = performance.now();
    let equal = back.length === bytes.length;
    if (equal) {
      const a = new Uint32Array(bytes.buffer, 0, SIZE / 4);
      const b = new Uint32Array(back.buffer, back.byteOffset, SIZE / 4);
      for (let i = 0; i < a.length && equal; i++) equal = a[i] === b[i];
    }
    return {
      bytes: SIZE,
      write_ms: t1 - t0,
      read_ms: t2 - t1,
      read_length: back.length,
      equal,
      probe: await within(probe, () => 'the small request behind the 50 MiB write got no answer'),
      window: during(t0, t2),
    };
  }

  async function run() {
    await bridge().invoke('plugin:fs|mkdir', { path: 'load', options: { ...o, recursive: true } });
    for (let k = 0; k < FILES; k++) await write(`load/f${k}.txt`, utf8.encode(fileText(k)));
    const result = { burst: await burst(), big: await big() };
    result.warnings = warnings;
    await write('load/result.json', utf8.encode(JSON.stringify(result)));
  }

  const start = () => {
    if (!performance.getEntriesByName('larkpage:ready').length) return void setTimeout(start, 50);
    run().catch((e) => write('load/result.json', utf8.encode(JSON.stringify({ failed: String(e) }))));
  };
  document.addEventListener('DOMContentLoaded', start);
})();
