/** The editing engine's extensions and schema, cut down to exactly the nodes and marks a stored document can hold. */
import { getSchema, type Extensions } from '@tiptap/core';
import type { Schema } from '@tiptap/pm/model';
import { StarterKit, type StarterKitOptions } from '@tiptap/starter-kit';

/** Editor behaviours that StarterKit bundles but that add no node or mark; each is off unless given. */
export interface EditorBehaviours {
  undoRedo?: StarterKitOptions['undoRedo'];
  dropcursor?: StarterKitOptions['dropcursor'];
  gapcursor?: boolean;
  listKeymap?: StarterKitOptions['listKeymap'];
  trailingNode?: StarterKitOptions['trailingNode'];
}

/**
 * The extension set of a document editor: the stored model's nodes and marks, plus the behaviours asked for.
 * Links, inline code and code blocks are never registered, so typed or pasted addresses stay plain text.
 */
export function writingExtensions(behaviours: EditorBehaviours = {}): Extensions {
  const options: Partial<StarterKitOptions> = {
    code: false,
    codeBlock: false,
    link: false,
    heading: { levels: [1, 2, 3] },
    undoRedo: behaviours.undoRedo ?? false,
    dropcursor: behaviours.dropcursor ?? false,
    listKeymap: behaviours.listKeymap ?? false,
    trailingNode: behaviours.trailingNode ?? false,
  };
  // StarterKit types `gapcursor` as "false or absent": absent switches it on.
  if (!behaviours.gapcursor) options.gapcursor = false;
  return [StarterKit.configure(options)];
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
