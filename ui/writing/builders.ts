/** Tiny builders of stored-model documents, so that fixtures read like `doc(p("foo"), hr())`. */
import type { Mark, Node as PMNode } from '@tiptap/pm/model';
import { storedSchema } from './schema';

const schema = storedSchema();

/** Inline content given to a builder: plain text, built inline nodes, or lists of either. */
export type InlineArg = string | PMNode | readonly InlineArg[];

function inline(args: readonly InlineArg[]): PMNode[] {
  const out: PMNode[] = [];
  for (const arg of args) {
    if (typeof arg === 'string') {
      if (arg) out.push(schema.text(arg));
    } else if (Array.isArray(arg)) out.push(...inline(arg));
    else out.push(arg as PMNode);
  }
  return out;
}

function marked(mark: Mark, args: readonly InlineArg[]): PMNode[] {
  return inline(args).map((node) => node.mark(mark.addToSet(node.marks)));
}

/** A document of the given blocks. */
export const doc = (...blocks: PMNode[]): PMNode => schema.node('doc', null, blocks);
/** A paragraph. */
export const p = (...content: InlineArg[]): PMNode => schema.node('paragraph', null, inline(content));
/** A heading of level 1, 2 or 3. */
export const h = (level: 1 | 2 | 3, ...content: InlineArg[]): PMNode =>
  schema.node('heading', { level }, inline(content));
/** A block quote. */
export const quote = (...blocks: PMNode[]): PMNode => schema.node('blockquote', null, blocks);
/** A bulleted list. */
export const ul = (...items: PMNode[]): PMNode => schema.node('bulletList', null, items);
/** An ordered list; `start` defaults to 1 and `type` to none. */
export const ol = (attrs: { start?: number; type?: 'a' | 'A' | 'i' | 'I' | null }, ...items: PMNode[]): PMNode =>
  schema.node('orderedList', { start: attrs.start ?? 1, type: attrs.type ?? null }, items);
/** A list item of the given blocks. */
export const li = (...blocks: PMNode[]): PMNode => schema.node('listItem', null, blocks);
/** A scene break. */
export const hr = (): PMNode => schema.node('horizontalRule');
/** A line break. */
export const br = (): PMNode => schema.node('hardBreak');
/** Bold inline content. */
export const bold = (...content: InlineArg[]): PMNode[] => marked(schema.marks.bold.create(), content);
/** Italic inline content. */
export const italic = (...content: InlineArg[]): PMNode[] => marked(schema.marks.italic.create(), content);
/** Struck-through inline content. */
export const strike = (...content: InlineArg[]): PMNode[] => marked(schema.marks.strike.create(), content);
/** Underlined inline content. */
export const underline = (...content: InlineArg[]): PMNode[] => marked(schema.marks.underline.create(), content);
