/**
 * The writing surfaces in a browser: a small project put in place through the writing page's
 * hooks and written to the test host's data folder, and the document files read back from disk.
 */
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { expect } from 'vitest';
import type { BinderNode, NodeType } from '../../ui/project/records';
import { openApp, type TestHost } from './harness';
import { storedNode } from './shell-fixtures';

/** A node of a fixture project: a document unless it has `folder: true`. */
export interface FixtureNode {
  id: string;
  title: string;
  html?: string;
  folder?: boolean;
  children?: FixtureNode[];
}

/** A project (meta, contents, snaps) of the given nodes under the Manuscript root `ms`. */
export function fixtureProject(nodes: FixtureNode[]): unknown {
  const all: Record<string, BinderNode> = {};
  const contents: Record<string, string> = {};
  const now = Date.now();
  const node = (id: string, type: NodeType, title: string, children: string[]) =>
    storedNode(id, type, children, { title, created: now, modified: now });
  const add = (n: FixtureNode): string => {
    const children = (n.children ?? []).map(add);
    all[n.id] = node(n.id, n.folder ? 'folder' : 'text', n.title, children);
    if (!n.folder) contents[n.id] = n.html ?? '';
    return n.id;
  };
  all.ms = node('ms', 'draft', 'Manuscript', nodes.map(add));
  all.rs = node('rs', 'research', 'Research', []);
  all.tr = node('tr', 'trash', 'Trash', []);
  return {
    meta: {
      version: 1,
      title: 'Fixture',
      author: '',
      created: now,
      nodes: all,
      top: ['ms', 'rs', 'tr'],
      draftId: 'ms',
      researchId: 'rs',
      trashId: 'tr',
      labels: [],
      statuses: [],
      targets: { draft: 0, session: 0, deadline: '' },
      compile: { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' },
    },
    contents,
    snaps: {},
  };
}

/** Opens the writing page on a fresh project and selects `select`. */
export async function openWriting(
  browser: Browser,
  host: TestHost,
  nodes: FixtureNode[],
  select: string,
  options: { viewport?: { width: number; height: number } } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const opened = await openApp(browser, host, { ...options, path: '__pages/index.html' });
  const { page } = opened;
  await page.evaluate(async (project) => {
    await window.writing.ready;
    await window.writing.install(project as never);
  }, fixtureProject(nodes));
  await page.evaluate((id) => window.writing.select(id), select);
  return opened;
}

/** The stored text of a document as its file on disk holds it, or null when there is no file. */
export function storedOnDisk(host: TestHost, id: string): string | null {
  try {
    const record = JSON.parse(readFileSync(join(host.data, 'projects/main/docs', id + '.json'), 'utf8'));
    return typeof record.html === 'string' ? record.html : null;
  } catch {
    return null;
  }
}

/** The stored text of a document in the page's project state. */
export function storedInPage(page: Page, id: string): Promise<string> {
  return page.evaluate((i) => window.writing.contents(i), id);
}

/** The stored text in the page's project state once the active editor has handed over its last change. */
export async function savedText(page: Page, id = 'd'): Promise<string> {
  await expect.poll(() => page.evaluate(() => window.writing.savePending())).toBe(false);
  return storedInPage(page, id);
}
