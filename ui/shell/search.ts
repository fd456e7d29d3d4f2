/**
 * Project search: items whose title, text, synopsis or notes contain the query, in node-table
 * order. It runs on every keystroke over the whole project, so what a keystroke can reuse is kept:
 * lower-cased fields per plain node copy, lower-cased and plain text per stored text. The costly
 * plain-text conversion runs only where the stored text contains the query at all.
 */
import { entry, escapeText, htmlToText, nodeReader, type Dict } from '../project';
import type { BinderNode, NodeId, ProjectMeta } from '../project/records';
import { placer, tableIds } from './places';

/** One listed item. */
export interface SearchResult {
  id: NodeId;
  /** The item's title as stored (may be empty). */
  title: string;
  /** May be empty. */
  snippet: string;
  /** The ancestors' titles from the top level down, joined by " › "; empty at the top level. */
  place: string;
}

/** At most this many results are listed. */
export const SEARCH_LIMIT = 80;

const BEFORE = 30;
const AFTER = 50;

interface LowerFields {
  /** The fields as they were lower-cased. */
  from: readonly [title: string, synopsis: string, notes: string];
  title: string;
  synopsis: string;
  notes: string;
}

interface TextCache {
  html: string;
  lower: string;
  plain?: string;
  plainLower?: string;
}

// Kept per node object; a changed node is read through the live state, the same object at every
// change, so the fields are checked against what was lower-cased.
const lowerFields = new WeakMap<BinderNode, LowerFields>();
const texts = new Map<NodeId, TextCache>();

function fieldsOf(node: BinderNode): LowerFields {
  let fields = lowerFields.get(node);
  const { title, synopsis, notes } = node;
  if (!fields || fields.from[0] !== title || fields.from[1] !== synopsis || fields.from[2] !== notes) {
    fields = {
      from: [title, synopsis, notes],
      title: title.toLowerCase(),
      synopsis: synopsis.toLowerCase(),
      notes: notes.toLowerCase(),
    };
    lowerFields.set(node, fields);
  }
  return fields;
}

function textOf(id: NodeId, html: string): TextCache {
  let text = texts.get(id);
  if (!text || text.html !== html) {
    text = { html, lower: html.toLowerCase() };
    texts.set(id, text);
  }
  return text;
}

/** The query as matched: trimmed and lower-cased; "" shows the tree. */
export function searchQuery(search: string): string {
  return search.trim().toLowerCase();
}

/** The results for a query (as typed), at most `SEARCH_LIMIT`, in node-table order. */
export function searchProject(meta: ProjectMeta, contents: Dict<string>, search: string): SearchResult[] {
  const q = searchQuery(search);
  if (q === '') return [];
  // The stored text holds "&", "<", ">" and no-break spaces as references: the query is looked
  // for in that form, so "salt & pepper" finds the phrase the writer sees.
  const stored = escapeText(q);
  const read = nodeReader(meta.nodes);
  const roots = new Set([meta.draftId, meta.researchId, meta.trashId]);
  const ids = tableIds(meta.nodes);
  const found: { id: NodeId; node: BinderNode; snippet: string }[] = [];
  for (const id of ids) {
    if (found.length === SEARCH_LIMIT) break;
    if (roots.has(id)) continue;
    const node = read(id);
    if (!node) continue;
    const fields = fieldsOf(node);
    if (fields.title.includes(q)) {
      found.push({ id, node, snippet: node.synopsis });
      continue;
    }
    const html = entry(contents, id) ?? '';
    if (html !== '') {
      const text = textOf(id, html);
      if (text.lower.includes(stored)) {
        text.plain ??= htmlToText(html);
        text.plainLower ??= text.plain.toLowerCase();
        const p = text.plainLower.indexOf(q);
        // A query found only in the markup ("strong", "p>") is no match in the text: the synopsis
        // and notes still get their say below.
        if (p >= 0) {
          found.push({ id, node, snippet: snippetAt(text.plain, p, q.length) });
          continue;
        }
      }
    }
    if (fields.synopsis.includes(q) || fields.notes.includes(q)) found.push({ id, node, snippet: node.synopsis });
  }
  if (found.length === 0) return [];
  const place = placer(meta, ids, read);
  return found.map(({ id, node, snippet }) => ({ id, title: node.title, snippet, place: place(id) }));
}

function snippetAt(text: string, p: number, length: number): string {
  const cut = text.slice(Math.max(0, p - BEFORE), p + length + AFTER).replace(/\s+/g, ' ');
  return (p > BEFORE ? '…' : '') + cut + '…';
}
