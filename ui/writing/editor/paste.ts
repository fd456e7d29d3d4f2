/**
 * What pasting and dropping put into a document: HTML through the stored format's reading
 * rules, numbered plain-text lines as an ordered list, other plain text line by line with the
 * styles at the caret, and Markdown emphasis converted unless the content came from one of our
 * own editors.
 */
import { Extension } from '@tiptap/core';
import { Fragment, Slice, type Mark, type ResolvedPos, type Schema } from '@tiptap/pm/model';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';
import { parseStoredHtml } from '../read';
import { readNumberedLines } from './numbered';
import { EMPHASIS_RULES } from './shorthand';

/** The engine's slice marker, carried by HTML that one of our editors put on the clipboard. */
export const SLICE_MARKER = 'data-pm-slice';

const PLAIN_LINES = /(?:\r\n?|\n)+/;
/** A run of blanks holding at least one tab. */
const TAB_RUN = /[ \t]*\t[ \t]*/g;

/** Where a pasted line meets text already in the block: before its start, after its end. */
export interface LineJoins {
  before: boolean;
  after: boolean;
}

/**
 * A pasted line without tabs, as the reading rules would have it: a run of blanks with a tab is
 * one space between words and nothing at an edge of the block. Documents never hold tabs.
 */
export function untab(line: string, joins: LineJoins = { before: false, after: false }): string {
  if (!line.includes('\t')) return line;
  return line.replace(TAB_RUN, (run: string, at: number) => {
    const edge = (at === 0 && !joins.before) || (at + run.length === line.length && !joins.after);
    return edge ? '' : ' ';
  });
}

/** A pasted list is put in as a whole block, not merged into the paragraph at the caret. */
const wholeBlocks = new WeakSet<Fragment>();

/** Pasted HTML as an open slice, read by the stored format's rules but for the spaces where it joins the text around it. */
export function sliceFromHtml(html: string, schema: Schema): Slice {
  return Slice.maxOpen(parseStoredHtml(html, schema, { openEdges: true }).content);
}

/**
 * Pasted plain text: an ordered list when its lines are numbered (and `plain` is off), else a
 * paragraph per line, the first and last joining the text around the caret (`joins`).
 */
export function sliceFromText(
  text: string,
  schema: Schema,
  marks: readonly Mark[],
  plain: boolean,
  joins: LineJoins = { before: false, after: false },
): Slice {
  const list = plain ? null : readNumberedLines(text);
  if (list) {
    const { nodes } = schema;
    const items = list.items.map((item) =>
      nodes.listItem.create(null, nodes.paragraph.create(null, schema.text(untab(item)))),
    );
    const content = Fragment.from(nodes.orderedList.create({ start: list.start, type: list.type }, items));
    wholeBlocks.add(content);
    return new Slice(content, 0, 0);
  }
  const lines = text.split(PLAIN_LINES);
  const paragraphs = lines.map((raw, i) => {
    const line = untab(raw, { before: i === 0 && joins.before, after: i === lines.length - 1 && joins.after });
    return schema.nodes.paragraph.create(null, line ? schema.text(line, marks) : null);
  });
  return new Slice(Fragment.from(paragraphs), 0, 0);
}

/** Turns Markdown emphasis inside [from, to) into marks, removing the markers. Returns the new end. */
export function convertEmphasis(tr: Transaction, from: number, to: number): number {
  const { schema } = tr.doc.type;
  for (const rule of EMPHASIS_RULES) {
    const mark = schema.marks[rule.mark].create();
    const edits: { open: number; inner: number; close: number; end: number }[] = [];
    tr.doc.nodesBetween(from, to, (node, pos) => {
      if (!node.isTextblock) return true;
      // A line break reads as the whitespace it is, one character like its one position.
      const text = node.textBetween(0, node.content.size, undefined, '\n');
      const base = pos + 1;
      for (const m of text.matchAll(rule.pasted)) {
        const open = base + (m.index ?? 0) + m[0].indexOf(m[1]);
        const markerLength = (m[1].length - m[2].length) / 2;
        const end = open + m[1].length;
        if (open < from || end > to) continue;
        edits.push({ open, inner: open + markerLength, close: end - markerLength, end });
      }
      return false;
    });
    const before = tr.steps.length;
    for (let i = edits.length - 1; i >= 0; i--) {
      const e = edits[i];
      tr.delete(e.close, e.end);
      tr.addMark(e.inner, e.close, mark);
      tr.delete(e.open, e.inner);
    }
    to = tr.mapping.slice(before).map(to, -1);
  }
  return to;
}

/** The paste and drop rules. */
export const PasteRules = Extension.create({
  name: 'pasteRules',
  addProseMirrorPlugins() {
    let fromOurEditor = false;
    return [
      new Plugin({
        key: new PluginKey('pasteRules'),
        props: {
          clipboardParser: {
            parseSlice: (dom: Node, _options?: { context?: ResolvedPos }) =>
              sliceFromHtml((dom as HTMLElement).innerHTML ?? '', this.editor.schema),
          } as never,
          clipboardTextParser: (text, $context, plain, view) => {
            const { $to } = view.state.selection;
            const joins = { before: $context.parentOffset > 0, after: $to.parentOffset < $to.parent.content.size };
            // The styles the next typed character would get: one switched on or off just before counts.
            const marks = view.state.storedMarks ?? $context.marks();
            return sliceFromText(text, this.editor.schema, marks, plain, joins);
          },
          transformPasted: (slice) => (wholeBlocks.has(slice.content) ? new Slice(slice.content, 0, 0) : slice),
          handleDOMEvents: {
            paste: (_view, event) => {
              fromOurEditor = (event.clipboardData?.getData('text/html') ?? '').includes(SLICE_MARKER);
              return false;
            },
            drop: (_view, event) => {
              fromOurEditor = (event.dataTransfer?.getData('text/html') ?? '').includes(SLICE_MARKER);
              return false;
            },
          },
        },
        appendTransaction: (transactions, oldState, state) => {
          const pasted = transactions.some((tr) => {
            const event = tr.getMeta('uiEvent');
            return event === 'paste' || event === 'drop';
          });
          if (!pasted || fromOurEditor) return null;
          const from = oldState.doc.content.findDiffStart(state.doc.content);
          const end = oldState.doc.content.findDiffEnd(state.doc.content);
          if (from === null || !end || end.b <= from) return null;
          const tr = state.tr;
          convertEmphasis(tr, from, end.b);
          return tr.docChanged ? tr : null;
        },
      }),
    ];
  },
});
