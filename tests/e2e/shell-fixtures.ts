/** Helpers shared by the shell's browser tests: a fresh host and page, small seeded projects, files on disk. */
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { newNode, type BinderNode, type NodeType, type Project } from '../../ui/project/records';
import { openApp, startHost, writeProject, type TestHost } from './harness';

/** A test host on a fresh data folder with one page open on the main screen. */
export interface Session {
  host: TestHost;
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

/** Options of `openSession`. */
export interface SessionOptions {
  viewport?: { width: number; height: number };
  colorScheme?: 'light' | 'dark';
  /** A project to put on disk before the page opens. */
  seed?: Seed;
}

/** Starts a host (seeded when asked), opens the page and waits for the main screen. */
export async function openSession(browser: Browser, options: SessionOptions = {}): Promise<Session> {
  const host = await startHost();
  if (options.seed) writeSeed(host, options.seed);
  const { context, page } = await openApp(browser, host, options);
  const said: string[] = [];
  page.on('console', (m) => said.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => said.push(`error: ${e.message}`));
  // A step that cannot act fails quickly and names itself, instead of running into the test's timeout.
  page.setDefaultTimeout(10_000);
  const heading = page.getByRole('heading', { level: 1 });
  await heading.waitFor({ state: 'attached' });
  // A seeded project that did not open would show the sample: say so, with what the page logged.
  const shown = await heading.textContent();
  if (options.seed && shown !== `${options.seed.meta?.title ?? 'Seeded'} · Larkpage`) {
    await context.close();
    await host.stop();
    throw new Error(`the seeded project did not open ("${shown}"); the page said:\n${said.join('\n')}`);
  }
  return {
    host,
    context,
    page,
    close: async () => {
      await context.close();
      await host.stop();
    },
  };
}

/** Opens a session, chooses a main view first when asked, runs body, and closes the session however body ends. */
export async function inSession(
  browser: Browser,
  options: SessionOptions & { view?: 'Cards' | 'Outline' },
  body: (s: Session) => Promise<void>,
): Promise<void> {
  const session = await openSession(browser, options);
  try {
    if (options.view) {
      await session.page.getByRole('tab', { name: options.view }).click();
      // Chosen this soon after the start, the view's script may still be on its way: wait until it is drawn.
      await session.page.locator('main[aria-label="Main view"] > .view').waitFor();
    }
    await body(session);
  } finally {
    await session.close();
  }
}

/** The project folder of a host. */
export const projectDir = (host: TestHost) => join(host.data, 'projects', 'main');

/** A node as stored in project.json (the fields the tests look at). */
export interface StoredNode {
  id: string;
  type: string;
  title: string;
  children: string[];
  trashedFrom?: string | null;
}

/** project.json as stored (the fields the tests look at). */
export interface StoredMeta {
  title: string;
  author: string;
  top: string[];
  nodes: Record<string, StoredNode>;
  draftId: string;
  researchId: string;
  trashId: string;
  ui?: { selected: string | null };
}

/** The stored meta, or null when none is written. */
export function readMeta(host: TestHost): StoredMeta | null {
  const path = join(projectDir(host), 'project.json');
  return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : null;
}

/** Every file below the project folder, relative to it. */
export function projectFiles(host: TestHost): string[] {
  const root = projectDir(host);
  if (!existsSync(root)) return [];
  return readdirSync(root, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => join(e.parentPath, e.name).slice(root.length + 1))
    .sort();
}

/** A node of a seeded tree: [id, type, children?, fields?]; the title is the id unless given. */
export type SeedNode = [id: string, type: NodeType, children?: SeedNode[], fields?: Record<string, unknown>];

/** A small project to write to disk: the top level as a nested outline. */
export interface Seed {
  top: SeedNode[];
  selected?: string;
  /** Further fields of the meta (labels, targets, …). */
  meta?: Record<string, unknown>;
  /** Document texts by id, written as docs/<id>.json. */
  texts?: Record<string, string>;
  /** Snapshot lists by id, written as snaps/<id>.json. */
  snaps?: Record<string, { at: number; title: string; html: string }[]>;
  /** Files written as they are, by path below the project folder (damaged ones, say). */
  files?: Record<string, string>;
}

/** The top level of a seed: the Manuscript, Research and Trash, each holding the nodes given. */
export function roots(manuscript: SeedNode[], research: SeedNode[] = [], trash: SeedNode[] = []): SeedNode[] {
  return [
    ['ms', 'draft', manuscript, { title: 'Manuscript' }],
    ['rs', 'research', research, { title: 'Research' }],
    ['tr', 'trash', trash, { title: 'Trash' }],
  ];
}

/** A node as stored, with every default and the given fields (the title is the id unless given). */
export function storedNode(
  id: string,
  type: NodeType,
  children: string[],
  fields: Partial<BinderNode> = {},
): BinderNode {
  return newNode(type, id, { id, children, created: 1, modified: 1, ...fields });
}

/** Writes the seed in the stored form (roots ms, rs, tr must be among the nodes). */
export function writeSeed(host: TestHost, seed: Seed): void {
  const nodes: Record<string, BinderNode> = {};
  const add = ([id, type, children = [], fields = {}]: SeedNode): string => {
    nodes[id] = storedNode(id, type, children.map(add), fields as Partial<BinderNode>);
    return id;
  };
  const top = seed.top.map(add);
  const meta = {
    version: 1,
    title: 'Seeded',
    author: '',
    created: 1,
    nodes,
    top,
    draftId: 'ms',
    researchId: 'rs',
    trashId: 'tr',
    ui: { selected: seed.selected ?? null },
    ...seed.meta,
  };
  // A seed may leave out what the loader fills in (labels, targets, …), so its meta is not a full one.
  writeProject(host.data, { meta, contents: seed.texts ?? {}, snaps: seed.snaps ?? {} } as unknown as Project);
  for (const [path, text] of Object.entries(seed.files ?? {})) writeFileSync(join(projectDir(host), path), text);
}

/** Waits until the stored meta satisfies check (the model writes 700 ms after a change). */
export async function storedMeta(host: TestHost, check: (meta: StoredMeta) => boolean): Promise<StoredMeta> {
  const deadline = Date.now() + 8000;
  for (;;) {
    const meta = readMeta(host);
    if (meta && check(meta)) return meta;
    if (Date.now() > deadline) throw new Error('the stored meta never matched: ' + JSON.stringify(meta));
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The Binder's tree. */
export const tree = (page: Page): Locator => page.getByRole('tree', { name: 'Binder' });

/** One Binder row by its shown title. */
export const row = (page: Page, title: string): Locator =>
  tree(page).getByRole('treeitem', { name: title, exact: true });

/** The shown rows as "title@level", top to bottom. */
export async function shownRows(page: Page): Promise<string[]> {
  return tree(page)
    .getByRole('treeitem')
    .evaluateAll((items) => items.map((el) => `${el.getAttribute('aria-label')}@${el.getAttribute('aria-level')}`));
}

/** The children of a node in a stored meta, by title. */
export function childTitles(meta: StoredMeta, id: string): string[] {
  const list = id === 'ROOT' ? meta.top : meta.nodes[id].children;
  return list.map((child) => meta.nodes[child].title);
}
