/** Shared set-up of the browser tests: a test host on a fresh data folder and a Chromium page. */
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { existsSync, mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

const root = resolve(import.meta.dirname, '../..');
/** The build folder to test (LARKPAGE_BUILD, as `make test-e2e BUILD=…` sets it). */
export const build = process.env.LARKPAGE_BUILD ?? join(root, 'build');

/** Where screenshots and other artifacts of the browser tests are kept. */
export const artifacts = join(build, 'artifacts');

/** A running test host. */
export interface TestHost {
  url: string;
  bridgeScriptUrl: string;
  data: string;
  origin: string;
  /** Queues the next answer of the save dialog (null: the user cancels). */
  answerDialog(path: string | null): Promise<void>;
  /** What the page last asked the save dialog for. */
  lastDialog(): Promise<{ title: string | null; defaultPath: string | null; filters: { name: string; extensions: string[] }[] }>;
  /** Makes the next `count` file writes fail (-1: every write until called with 0). */
  failWrites(count: number): Promise<void>;
  /** Forwards one message-channel text and gives the script the page must run. */
  channel(text: string): Promise<string>;
  stop(): Promise<void>;
}

/** Starts the test host (larkpage-testhost of the build folder) on a fresh temporary data folder unless given one. */
export async function startHost(options: { data?: string } = {}): Promise<TestHost> {
  const args = options.data ? ['--data', options.data] : [];
  // Test-only pages (tests/e2e/pages), built beside the interface by `make test-e2e`.
  if (existsSync(join(build, 'test-pages'))) args.push('--pages', join(build, 'test-pages'));
  const child: ChildProcess = spawn(join(build, 'larkpage-testhost'), args, {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: child.stdout! });
  const info: Record<string, string> = {};
  for await (const line of lines) {
    const [name, value] = [line.slice(0, line.indexOf(' ')), line.slice(line.indexOf(' ') + 1)];
    info[name] = value;
    if (name === 'data') break;
  }
  const url = info['interface'];
  const origin = new URL(url).origin;
  const post = async (path: string, body: unknown) => {
    const r = await fetch(origin + path, { method: 'POST', body: JSON.stringify(body) });
    if (!r.ok) throw new Error(`${path}: ${r.status}`);
  };
  return {
    url,
    origin,
    bridgeScriptUrl: info['bridge-script'],
    data: info['data'],
    answerDialog: (answer) => post('/__test/dialog', { answer }),
    lastDialog: async () => (await fetch(origin + '/__test/dialog')).json(),
    failWrites: (count) => post('/__test/fail-writes', { count }),
    channel: async (text) => (await fetch(origin + '/__channel', { method: 'POST', body: text })).text(),
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}

function chromiumPath(): string {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {
    encoding: 'utf8',
  }).trim();
}

/** Launches Debian's Chromium (found on PATH), never a downloaded browser. */
export function launchBrowser(): Promise<Browser> {
  mkdirSync(artifacts, { recursive: true });
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

/**
 * Opens the interface in a fresh context with the host's bridge script placed before the page,
 * and the message channel of the program emulated through the test host.
 */
export async function openApp(
  browser: Browser,
  host: TestHost,
  options: { viewport?: { width: number; height: number }; colorScheme?: 'light' | 'dark'; path?: string } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1320, height: 860 },
    colorScheme: options.colorScheme ?? 'light',
  });
  await context.exposeBinding('__larkpageChannel', async ({ page }, text: string) => {
    const script = await host.channel(text);
    if (script) await page.evaluate(script);
  });
  await context.addInitScript({
    content: `window.webkit = { messageHandlers: { larkpage: { postMessage: (t) => window.__larkpageChannel(t) } } };`,
  });
  const bridge = await (await fetch(host.bridgeScriptUrl)).text();
  await context.addInitScript({ content: bridge });
  const page = await context.newPage();
  await page.goto(host.url + (options.path ?? ''));
  return { context, page };
}
