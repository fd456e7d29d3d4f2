/** Shared set-up of the browser tests: a test host on a fresh data folder and a Chromium page. */
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { DOCS_DIR, docPath, META_PATH, SNAPS_DIR, snapPath } from '../../ui/project/paths';
import type { Project } from '../../ui/project/records';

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
  lastDialog(): Promise<{
    title: string | null;
    defaultPath: string | null;
    filters: { name: string; extensions: string[] }[];
  }>;
  /** Makes the next `count` file writes fail (-1: every write until called with 0). */
  failWrites(count: number): Promise<void>;
  /** Forwards one message-channel text and gives the script the page must run. */
  channel(text: string): Promise<string>;
  stop(): Promise<void>;
}

/** How long the test host may take to print its three lines; it prints them at once. */
const HOST_START_MS = 10_000;

/**
 * Starts the test host (larkpage-testhost of the build folder) on a fresh temporary data folder unless given one.
 * Fails, with the host's exit and standard error, when it dies or does not say where it listens in time.
 */
export async function startHost(options: { data?: string; port?: number } = {}): Promise<TestHost> {
  const args = options.data ? ['--data', options.data] : [];
  if (options.port !== undefined) args.push('--port', String(options.port));
  // Test-only pages (tests/e2e/pages), built beside the interface by `make test-e2e`.
  if (existsSync(join(build, 'test-pages'))) args.push('--pages', join(build, 'test-pages'));
  const child: ChildProcess = spawn(join(build, 'larkpage-testhost'), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  // What it says before it is ready goes into the failure; everything is passed on as it comes.
  let stderr = '';
  let starting = true;
  child.stderr!.setEncoding('utf8');
  child.stderr!.on('data', (text: string) => {
    if (starting) stderr += text;
    process.stderr.write(text);
  });
  const info = await new Promise<Record<string, string>>((ready, fail) => {
    const seen: Record<string, string> = {};
    const give = (why: string) => {
      clearTimeout(timer);
      child.kill('SIGKILL');
      fail(new Error(`larkpage-testhost ${why}; its standard error:\n${stderr || '(nothing)'}`));
    };
    const timer = setTimeout(
      () => give(`printed ${JSON.stringify(seen)} in ${HOST_START_MS} ms, not its three lines`),
      HOST_START_MS,
    );
    // "close" comes after the pipes are drained, so every line of standard error is in.
    child.once('close', (code, signal) => give(`exited (${signal ?? `status ${code}`}) before it was ready`));
    child.once('error', (error) => give(`could not start: ${error.message}`));
    createInterface({ input: child.stdout! }).on('line', (line) => {
      const gap = line.indexOf(' ');
      seen[line.slice(0, gap)] = line.slice(gap + 1);
      if (!('interface' in seen && 'bridge-script' in seen && 'data' in seen)) return;
      clearTimeout(timer);
      starting = false;
      child.removeAllListeners('close').removeAllListeners('error');
      ready(seen);
    });
  });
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
        if (child.exitCode !== null || child.signalCode !== null) return done();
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
  watchPageErrors(context);
  const page = await context.newPage();
  await page.goto(host.url + (options.path ?? ''));
  return { context, page };
}

/** Uncaught errors of the watched pages since the last test ended: each fails the test that caused it. */
const pageErrors: string[] = [];

/** Makes an uncaught error in any page of the context fail the running test (see `useBrowserAndHost`). */
export function watchPageErrors(context: BrowserContext): void {
  context.on('weberror', (e) => pageErrors.push(e.error().stack ?? e.error().message));
}

/**
 * A browser and a test host for the tests of one file, started before the first and closed after
 * the last (`{ host: false }`: the tests start their own hosts). A test after which a watched page
 * (every page `openApp` opens) has thrown an uncaught error fails with it.
 */
export function useBrowserAndHost(options: { host?: boolean } = {}): {
  readonly browser: Browser;
  readonly host: TestHost;
} {
  let browser: Browser | undefined;
  let host: TestHost | undefined;
  beforeAll(async () => {
    [browser, host] = await Promise.all([launchBrowser(), options.host === false ? undefined : startHost()]);
  });
  afterEach(() => {
    const errors = pageErrors.splice(0);
    if (errors.length > 0) throw new Error(`the page threw:\n${errors.join('\n\n')}`);
  });
  afterAll(async () => {
    await Promise.all([browser?.close(), host?.stop()]);
  });
  return {
    get browser() {
      if (!browser) throw new Error('no browser before the tests start');
      return browser;
    },
    get host() {
      if (!host)
        throw new Error(options.host === false ? 'this file starts its own hosts' : 'no host before the tests start');
      return host;
    },
  };
}

/** Lays a project out below an application-data folder as the disk store keeps it. */
export function writeProject(data: string, project: Project): void {
  const put = (path: string, value: unknown) => {
    const file = join(data, path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, JSON.stringify(value));
  };
  for (const dir of [DOCS_DIR, SNAPS_DIR]) mkdirSync(join(data, dir), { recursive: true });
  put(META_PATH, project.meta);
  for (const [id, html] of Object.entries(project.contents)) put(docPath(id), { html });
  for (const [id, list] of Object.entries(project.snaps)) put(snapPath(id), { list });
}

/** Presses Ctrl+End in the focused editor and waits until the caret stands at its end (Chromium moves it a frame later). */
export async function caretToEnd(page: Page): Promise<void> {
  await page.keyboard.press('Control+End');
  const atEnd = () =>
    page.evaluate(() => {
      const selection = getSelection();
      const editor = document.activeElement;
      if (!selection?.focusNode || !selection.isCollapsed || !editor?.classList.contains('ProseMirror')) return false;
      const rest = document.createRange();
      rest.setStart(selection.focusNode, selection.focusOffset);
      rest.setEnd(editor, editor.childNodes.length);
      return rest.toString() === '';
    });
  await expect.poll(atEnd).toBe(true);
}
