/** The editing engine's extensions and schema, cut down to exactly the nodes and marks a stored document can hold. */
import { getSchema, type Extensions } from '@tiptap/core';
import type { Schema } from '@tiptap/pm/model';
import { Blockquote } from '@tiptap/extension-blockquote';
import { Bold } from '@tiptap/extension-bold';
import { Document } from '@tiptap/extension-document';
import { HardBreak } from '@tiptap/extension-hard-break';
import { Heading } from '@tiptap/extension-heading';
import { HorizontalRule } from '@tiptap/extension-horizontal-rule';
import { Italic } from '@tiptap/extension-italic';
import { BulletList, ListItem, ListKeymap, OrderedList, type ListKeymapOptions } from '@tiptap/extension-list';
import { Paragraph } from '@tiptap/extension-paragraph';
import { Strike } from '@tiptap/extension-strike';
import { Text } from '@tiptap/extension-text';
import { Underline } from '@tiptap/extension-underline';
import {
  Dropcursor,
  Gapcursor,
  TrailingNode,
  UndoRedo,
  type DropcursorOptions,
  type TrailingNodeOptions,
  type UndoRedoOptions,
} from '@tiptap/extensions';

/** Editor behaviours that add no node or mark; each is off unless given. */
export interface EditorBehaviours {
  undoRedo?: Partial<UndoRedoOptions>;
  dropcursor?: Partial<DropcursorOptions>;
  gapcursor?: boolean;
  listKeymap?: Partial<ListKeymapOptions>;
  trailingNode?: Partial<TrailingNodeOptions>;
}

/**
 * The extension set of a document editor: the stored model's nodes and marks, plus the behaviours asked for.
 * Links, inline code and code blocks are never registered (nor loaded), so typed or pasted addresses stay
 * plain text. The order is the one the engine's starter kit uses, which the schema's node order and the
 * precedence of keys and parse rules follow.
 */
export function writingExtensions(behaviours: EditorBehaviours = {}): Extensions {
  const { undoRedo, dropcursor, gapcursor, listKeymap, trailingNode } = behaviours;
  const optional = <T>(on: unknown, extension: () => T): T[] => (on ? [extension()] : []);
  return [
    Bold,
    Blockquote,
    BulletList,
    Document,
    ...optional(dropcursor, () => Dropcursor.configure(dropcursor)),
    ...optional(gapcursor, () => Gapcursor),
    HardBreak,
    Heading.configure({ levels: [1, 2, 3] }),
    ...optional(undoRedo, () => UndoRedo.configure(undoRedo)),
    HorizontalRule,
    Italic,
    ListItem,
    ...optional(listKeymap, () => ListKeymap.configure(listKeymap)),
    OrderedList,
    Paragraph,
    Strike,
    Text,
    Underline,
    ...optional(trailingNode, () => TrailingNode.configure(trailingNode)),
  ];
}

let stored: Schema | null = null;

/**
 * The schema of stored documents, for reading and building documents outside an editor. Built on
 * first use: built as the script loaded, it held the first frame back some 15 ms in the real
 * program, though a stand-in draws stored text in the canonical form without it.
 */
export function storedSchema(): Schema {
  stored ??= getSchema(writingExtensions());
  return stored;
}
