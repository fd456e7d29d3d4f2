// The page under the delivered policy, and the bridge between it and the test host.
import { describe, expect, test } from 'vitest';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { build, openApp, startHost, useBrowserAndHost } from './harness';

const env = useBrowserAndHost();

const appData = () => join(env.host.data);

describe('delivery', () => {
  test('the document comes with the policy and the loading screen shows', async () => {
    const { context, page } = await openApp(env.browser, env.host);
    const response = await page.request.get(env.host.url);
    const policy = response.headers()['content-security-policy'];
    const scripts = readdirSync(join(build, 'ui/assets')).filter((f) => f.endsWith('.js'));
    const hashes = scripts.map(
      (f) =>
        `'sha256-${createHash('sha256')
          .update(readFileSync(join(build, 'ui/assets', f)))
          .digest('base64')}'`,
    );
    const scriptSrc = policy
      .split('; ')
      .find((d) => d.startsWith('script-src '))!
      .split(' ');
    expect(scriptSrc.slice(0, 2)).toEqual(['script-src', "'self'"]);
    expect(scriptSrc.slice(2).sort()).toEqual(hashes.sort());
    expect(policy).toContain("style-src 'self' 'unsafe-inline';");
    expect(policy).toContain(`connect-src 'self' ipc: ${env.host.origin}`);
    // While the bridge does not answer, the project cannot open and the loading screen stays.
    await context.route('**/ipc/**', () => {});
    const waiting = await context.newPage();
    await waiting.goto(env.host.url);
    const loading = waiting.getByRole('status').filter({ hasText: 'Opening your project…' });
    await expect.poll(() => loading.getAttribute('aria-busy')).toBe('true');
    expect(await loading.getByText('Larkpage', { exact: true }).isVisible()).toBe(true);
    await context.close();
  });

  test('outside addresses are refused for fetch and images; data URLs load', async () => {
    const { context, page } = await openApp(env.browser, env.host);
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { violations: string[] }).violations = seen;
      document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
    });
    const result = await page.evaluate(async () => {
      const fetched = await fetch('http://example.com/').then(
        () => 'loaded',
        () => 'refused',
      );
      const image = (src: string) =>
        new Promise<string>((done) => {
          const img = new Image();
          img.onload = () => done('loaded');
          img.onerror = () => done('refused');
          img.src = src;
        });
      const outside = await image('http://example.com/a.png');
      const inline = await image('data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==');
      return { fetched, outside, inline };
    });
    expect(result).toEqual({ fetched: 'refused', outside: 'refused', inline: 'loaded' });
    // The violation events follow the refusals in a later task.
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { violations: string[] }).violations))
      .toEqual(expect.arrayContaining(['connect-src', 'img-src']));
    await context.close();
  });

  test('the four families load from the asset table', async () => {
    const { context, page } = await openApp(env.browser, env.host);
    const loaded = await page.evaluate(async () => {
      // A face is found only where one of its rules covers the text: "әң" is Cyrillic Extended.
      const faces = [
        ['400 16px Newsreader', 'Aá'],
        ['italic 400 16px Newsreader', 'Aá'],
        ['600 16px "Hanken Grotesk"', 'Aá'],
        ['400 16px "JetBrains Mono"', 'Aá'],
        ['400 16px "Courier Prime"', 'Aá'],
        ['400 16px "Hanken Grotesk"', 'әң'],
        ['400 16px "JetBrains Mono"', 'әң'],
      ];
      return Promise.all(faces.map(async ([f, text]) => (await document.fonts.load(f, text)).length > 0));
    });
    expect(loaded).toEqual([true, true, true, true, true, true, true]);
    await context.close();
  });
});

describe('bridge', () => {
  test('the start opens the disk store: the project folders exist', async () => {
    const { context } = await openApp(env.browser, env.host);
    await expect.poll(() => existsSync(join(appData(), 'projects/main/snaps'))).toBe(true);
    expect(existsSync(join(appData(), 'projects/main/docs'))).toBe(true);
    await context.close();
  });

  test('each file request round-trips', async () => {
    const { context, page } = await openApp(env.browser, env.host);
    const steps = await page.evaluate(async () => {
      const b = window.__larkpage!;
      const o = { baseDir: 14 };
      const bytes = (s: string) => new TextEncoder().encode(s);
      const write = (path: string, text: string) =>
        b.invoke('plugin:fs|write_text_file', bytes(text), {
          headers: { path: encodeURIComponent(path), options: JSON.stringify(o) },
        });
      const read = async (path: string) =>
        new TextDecoder().decode((await b.invoke('plugin:fs|read_text_file', { path, options: o })) as ArrayBuffer);
      const out: unknown[] = [];
      out.push(await b.invoke('plugin:fs|mkdir', { path: 'rt/a/b', options: { ...o, recursive: true } }));
      await write('rt/a/b/one.json', '{"html":"é — ü"}');
      // Stored names of unusual ids hold "%": the name arrives as it was written.
      await write('rt/a%2Eb%25.json', 'x');
      out.push(await read('rt/a/b/one.json'));
      out.push(await b.invoke('plugin:fs|exists', { path: 'rt/a/b/one.json', options: o }));
      out.push(
        await b.invoke('plugin:fs|rename', {
          oldPath: 'rt/a/b/one.json',
          newPath: 'rt/a/two.json',
          options: { oldPathBaseDir: 14, newPathBaseDir: 14 },
        }),
      );
      out.push(await b.invoke('plugin:fs|exists', { path: 'rt/a/b/one.json', options: o }));
      out.push(await b.invoke('plugin:fs|remove', { path: 'rt/a/b', options: o }));
      out.push(
        await b.invoke('plugin:fs|read_text_file', { path: 'rt/missing', options: o }).catch((e) => `error: ${e}`),
      );
      out.push(await b.invoke('plugin:opener|open_url', { url: 'https://example.com' }).catch((e) => `error: ${e}`));
      return out;
    });
    expect(steps[0]).toBeNull();
    expect(steps[1]).toBe('{"html":"é — ü"}');
    expect(steps.slice(2, 6)).toEqual([true, null, false, null]);
    expect(steps[6]).toMatch(/^error: failed to open file at path: .*rt\/missing with error: /);
    expect(steps[7]).toBe('error: Command plugin:opener|open_url not allowed by ACL');
    expect(readFileSync(join(appData(), 'rt/a/two.json'), 'utf8')).toBe('{"html":"é — ü"}');
    expect(existsSync(join(appData(), 'rt/a/b'))).toBe(false);
    expect(readFileSync(join(appData(), 'rt/a%2Eb%25.json'), 'utf8')).toBe('x');
    await context.close();
  });

  test('3,000 requests at once are all answered over POST', async () => {
    // This browser refuses fetches beyond about 1,500 in flight; the page must wait its turn
    // instead of taking a refusal as a broken transport.
    const { context, page } = await openApp(env.browser, env.host);
    const warnings: string[] = [];
    page.on('console', (m) => void (m.type() === 'warning' && warnings.push(m.text())));
    const answers = await page.evaluate(() =>
      Promise.all(
        Array.from({ length: 3000 }, () =>
          window.__larkpage!.invoke('plugin:fs|exists', { path: 'projects', options: { baseDir: 14 } }),
        ),
      ),
    );
    expect(answers.every((a) => a === true)).toBe(true);
    expect(warnings.filter((w) => w.includes('transport'))).toEqual([]);
    await context.close();
  });

  test('after a refused POST the rest of the page talks over the message channel', async () => {
    const { context, page } = await openApp(env.browser, env.host);
    await page.waitForLoadState('networkidle');
    let posts = 0;
    await context.route('**/ipc/**', (route) => {
      posts++;
      return route.abort();
    });
    const answers = await page.evaluate(async () => {
      const b = window.__larkpage!;
      const o = { baseDir: 14 };
      const first = await b.invoke('plugin:fs|exists', { path: 'projects/main/docs', options: o });
      await b.invoke('plugin:fs|write_text_file', new TextEncoder().encode('über'), {
        headers: { path: encodeURIComponent('channel.txt'), options: JSON.stringify(o) },
      });
      const back = await b.invoke('plugin:fs|read_text_file', { path: 'channel.txt', options: o });
      const refused = await b.invoke('plugin:fs|exists', { path: '/etc/passwd' }).catch((e) => String(e));
      return { first, back: new TextDecoder().decode(new Uint8Array(back as number[])), refused };
    });
    expect(answers).toEqual({ first: true, back: 'über', refused: 'forbidden path: /etc/passwd' });
    expect(posts).toBe(1);
    expect(readFileSync(join(appData(), 'channel.txt'), 'utf8')).toBe('über');
    await context.close();
  });
});

describe('the test host', () => {
  test('a second host cannot listen on the port of a running one', async () => {
    // Sharing a port would let the kernel hand some of a page's requests to the other host.
    const second = spawnSync(join(build, 'larkpage-testhost'), ['--port', new URL(env.host.origin).port], {
      encoding: 'utf8',
      timeout: 5000,
    });
    expect(second.status).toBe(1);
    expect(second.stderr).toContain('cannot listen on 127.0.0.1');
  });

  test('a host that dies at its start is reported with its exit status and standard error, not waited for', async () => {
    await expect(startHost({ port: Number(new URL(env.host.origin).port) })).rejects.toThrow(
      /exited \(status 1\) before it was ready; its standard error:\nlarkpage-testhost: cannot listen on 127\.0\.0\.1/,
    );
  });
});
