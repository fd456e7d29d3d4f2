/**
 * The command palette's entries: the shell's commands and the project's items, scored against the
 * query and listed best first. The list is a pure function of the entries and the query; the
 * entries of the items are built once per change of the project, never per keystroke.
 */
import { tick } from 'svelte';
import { addNode, app, emptyTrash, nodeById, nodeReader, selectNode, takeSnapshot } from '../project';
import type { ProjectMeta } from '../project/records';
import { iconMarkup } from '../style/icons';
import { chooseBackup, chooseView, exportProjectBackup, saveEverything, setFocusMode } from './actions';
import { placer, tableIds } from './places';

/** One entry of the palette. */
export interface PaletteEntry {
  kind: 'cmd' | 'doc';
  title: string;
  icon: string;
  /** Items: where the item stands; empty for commands and top-level items. */
  hint: string;
  /** Commands: a key hint such as "Alt N". */
  keys?: string;
  /** Commands: left out while this holds. */
  hidden?: () => boolean;
  run: () => void;
  /** The title lower-cased once, for scoring. */
  lower: string;
}

/** At most this many entries are listed. */
export const PALETTE_LIMIT = 40;

/** The score of a title against a lower-cased query: 100 for a prefix, 59 to 20 by position, 10 for a subsequence, else 0. */
export function score(lowerTitle: string, q: string): number {
  if (q === '') return 1;
  const p = lowerTitle.indexOf(q);
  if (p === 0) return 100;
  if (p > 0) return 60 - Math.min(p, 40);
  let at = 0;
  const wanted = [...q];
  for (const c of lowerTitle) {
    if (c === wanted[at]) at++;
    if (at === wanted.length) return 10;
  }
  return 0;
}

/** The listed entries for a query: commands not hidden, then (with a query) the items, best score first, stable, at most 40. */
export function paletteList(
  commands: readonly PaletteEntry[],
  items: readonly PaletteEntry[],
  query: string,
): PaletteEntry[] {
  const q = query.toLowerCase();
  const shown = commands.filter((c) => !c.hidden?.());
  const candidates = q === '' ? shown : [...shown, ...items];
  const scored: { entry: PaletteEntry; score: number; at: number }[] = [];
  candidates.forEach((entry, at) => {
    const s = score(entry.lower, q);
    if (s > 0) scored.push({ entry, score: s, at });
  });
  // Array.prototype.sort is stable; the index makes the order plain all the same.
  scored.sort((a, b) => b.score - a.score || a.at - b.at);
  return scored.slice(0, PALETTE_LIMIT).map((s) => s.entry);
}

function command(title: string, icon: string, run: () => void, extra: Partial<PaletteEntry> = {}): PaletteEntry {
  return { kind: 'cmd', title, icon, hint: '', run, lower: title.toLowerCase(), ...extra };
}

/** Puts keyboard focus in the Binder's search field, showing the Binder first. */
export async function focusProjectSearch(): Promise<void> {
  app.binderOpen = true;
  await tick();
  document.getElementById('binder-search')?.focus();
}

/** The shell's commands, in the order the palette lists them. */
export function paletteCommands(): PaletteEntry[] {
  return [
    command(
      'New document',
      'plus',
      () => {
        addNode('text');
        app.view = 'write';
      },
      { keys: 'Alt N' },
    ),
    command('New folder', 'folder-plus', () => void addNode('folder')),
    command('Write view', 'write', () => chooseView('write'), { keys: 'Alt 1' }),
    command('Cards view (corkboard)', 'cards', () => chooseView('cards'), { keys: 'Alt 2' }),
    command('Outline view', 'outline', () => chooseView('outline'), { keys: 'Alt 3' }),
    command('Focus mode', 'focus', () => setFocusMode(true), { keys: 'Alt F' }),
    command('Compile…', 'compile', () => (app.compileOpen = true)),
    command('Take snapshot of this document', 'camera', () => app.selected !== null && takeSnapshot(app.selected), {
      hidden: () => nodeById(app.selected)?.type !== 'text',
    }),
    command('Search project text', 'search', () => void focusProjectSearch()),
    command('Show or hide Binder', 'binder', () => (app.binderOpen = !app.binderOpen)),
    command('Show or hide Inspector', 'inspector', () => (app.inspectorOpen = !app.inspectorOpen)),
    command('Go to Manuscript', 'draft', () => app.meta && selectNode(app.meta.draftId)),
    command('Save now', 'check', () => void saveEverything(), { keys: 'Ctrl S' }),
    command('Export project backup', 'download', () => void exportProjectBackup()),
    command('Open project backup…', 'upload', chooseBackup),
    command('Empty Trash', 'trash', emptyTrash),
    command('Start a new project…', 'book', () => (app.welcomeOpen = true)),
  ];
}

const ITEM_ICONS: Readonly<Record<string, string>> = {
  folder: 'folder',
  text: 'text',
  draft: 'draft',
  research: 'research',
};

/** An entry for every item of the node table but the Trash root, in the table's order. */
export function itemEntries(meta: ProjectMeta): PaletteEntry[] {
  const read = nodeReader(meta.nodes);
  const ids = tableIds(meta.nodes);
  const place = placer(meta, ids, read);
  const out: PaletteEntry[] = [];
  for (const id of ids) {
    const node = read(id);
    if (!node || id === meta.trashId) continue;
    const title = node.title || 'Untitled';
    out.push({
      kind: 'doc',
      title,
      icon: ITEM_ICONS[node.type] ?? 'text',
      hint: place(id),
      run: () => selectNode(id),
      lower: title.toLowerCase(),
    });
  }
  return out;
}

const masks = new Map<string, string>();

/**
 * An icon of the set as a CSS image, in the set's stroke style: a keystroke redraws up to 40 rows,
 * and one masked element per icon costs far less to build and lay out than an inline drawing.
 */
export function iconMask(name: string): string {
  let mask = masks.get(name);
  if (mask === undefined) {
    const shapes = iconMarkup(name) ?? '';
    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="1.6" ' +
      `stroke-linecap="round" stroke-linejoin="round">${shapes}</svg>`;
    mask = `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
    masks.set(name, mask);
  }
  return mask;
}
