/**
 * Writing the stored document format: the canonical serialisation of a document. Every stored
 * document, copied slice and compiled text is written through here; read.ts reads it back.
 */
import { Mark, type Fragment, type Node as PMNode } from '@tiptap/pm/model';
import { escapeText } from '../project/text';

const OPEN_MARK: Readonly<Record<string, string>> = {
  bold: '<strong>',
  italic: '<em>',
  strike: '<s>',
  underline: '<u>',
};
const CLOSE_MARK: Readonly<Record<string, string>> = {
  bold: '</strong>',
  italic: '</em>',
  strike: '</s>',
  underline: '</u>',
};
// Outermost first; a schema built elsewhere may rank its marks differently, so we never rely on its order.
const MARK_RANK: Readonly<Record<string, number | undefined>> = { bold: 0, italic: 1, strike: 2, underline: 3 };
/** The `type` values of an ordered list that the stored form keeps. */
export const LIST_TYPES: ReadonlySet<string> = new Set(['a', 'A', 'i', 'I']);

/** True when the document has no text character and no leaf (scene break or line break): it is stored as "". */
export function isEmptyDoc(doc: PMNode): boolean {
  return !hasLeaf(doc);
}

function hasLeaf(node: PMNode): boolean {
  if (node.isLeaf) return true;
  for (let i = 0; i < node.childCount; i++) if (hasLeaf(node.child(i))) return true;
  return false;
}

// Nodes never change, and an edit shares every block it did not touch with the document before
// it: a save writes those from here, so its cost follows the edit, not the document's length.
const storedBlocks = new WeakMap<PMNode, string>();

/** The stored string of a document: "" when empty, else its blocks in canonical form, ending in a paragraph. */
export function serializeDoc(doc: PMNode): string {
  if (isEmptyDoc(doc)) return '';
  let out = '';
  for (let i = 0; i < doc.childCount; i++) {
    const block = doc.child(i);
    let stored = storedBlocks.get(block);
    if (stored === undefined) storedBlocks.set(block, (stored = serializeBlock(block)));
    out += stored;
  }
  return doc.lastChild?.type.name === 'paragraph' ? out : out + '<p></p>';
}

/** Blocks in canonical form, with no empty-document or trailing-paragraph rule (for copied slices). */
export function serializeFragment(content: Fragment): string {
  let out = '';
  for (let i = 0; i < content.childCount; i++) out += serializeBlock(content.child(i));
  return out;
}

function serializeBlock(node: PMNode): string {
  switch (node.type.name) {
    case 'paragraph':
      return '<p>' + serializeInline(node) + '</p>';
    case 'heading': {
      const level = headingLevel(node.attrs.level);
      return OPEN_HEADING[level] + serializeInline(node) + CLOSE_HEADING[level];
    }
    case 'blockquote':
      return '<blockquote>' + serializeFragment(node.content) + '</blockquote>';
    case 'bulletList':
      return '<ul>' + serializeFragment(node.content) + '</ul>';
    case 'orderedList':
      return '<ol' + orderedListAttributes(node) + '>' + serializeFragment(node.content) + '</ol>';
    case 'listItem':
      return '<li>' + serializeFragment(node.content) + '</li>';
    case 'horizontalRule':
      return '<hr>';
    default:
      // Not in our schema; keep whatever text it holds rather than lose it.
      return node.isTextblock ? '<p>' + serializeInline(node) + '</p>' : serializeFragment(node.content);
  }
}

const OPEN_HEADING = ['', '<h1>', '<h2>', '<h3>'];
const CLOSE_HEADING = ['', '</h1>', '</h2>', '</h3>'];

function headingLevel(level: unknown): 1 | 2 | 3 {
  return level === 2 || level === 3 ? level : 1;
}

function orderedListAttributes(node: PMNode): string {
  const start: unknown = node.attrs.start;
  const type: unknown = node.attrs.type;
  let out = '';
  if (typeof start === 'number' && Number.isSafeInteger(start) && start !== 1) out += ' start="' + start + '"';
  if (typeof type === 'string' && LIST_TYPES.has(type)) out += ' type="' + type + '"';
  return out;
}

function serializeInline(block: PMNode): string {
  let out = '';
  const open: string[] = []; // mark names, outermost first
  for (let i = 0; i < block.childCount; i++) {
    const child = block.child(i);
    const marks = rankedMarks(child.marks);
    // Runs that share their outer marks share the outer elements.
    let keep = 0;
    while (keep < open.length && keep < marks.length && open[keep] === marks[keep].type.name) keep++;
    while (open.length > keep) out += CLOSE_MARK[open.pop()!];
    for (let m = keep; m < marks.length; m++) {
      const name = marks[m].type.name;
      out += OPEN_MARK[name];
      open.push(name);
    }
    if (child.isText) out += escapeText(child.text ?? '');
    else if (child.type.name === 'hardBreak') out += '<br>';
  }
  while (open.length > 0) out += CLOSE_MARK[open.pop()!];
  return out;
}

/** The marks of a run in rank order, without copying in the usual case where the schema already ranks them so. */
function rankedMarks(marks: readonly Mark[]): readonly Mark[] {
  let previous = -1;
  for (const mark of marks) {
    const rank = MARK_RANK[mark.type.name];
    if (rank === undefined || rank < previous) return rankMarks(marks);
    previous = rank;
  }
  return marks;
}

function rankMarks(marks: readonly Mark[]): readonly Mark[] {
  return marks
    .filter((mark) => mark.type.name in MARK_RANK)
    .sort((a, b) => (MARK_RANK[a.type.name] ?? 0) - (MARK_RANK[b.type.name] ?? 0));
}
