/**
 * `DocumentEditor`: the one place where a document's text is written. It reads the stored HTML,
 * applies the typing rules, shortcuts and paste rules, and saves the canonical HTML back 300 ms
 * after typing stops, at once when it loses the focus, and before it is destroyed.
 */
import { Editor, type Extensions } from '@tiptap/core';
import { closeHistory, redoDepth } from '@tiptap/pm/history';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Selection, type Transaction } from '@tiptap/pm/state';
import { liftTarget } from '@tiptap/pm/transform';
import { setDocumentHtml } from '../../project/operations';
import type { NodeId } from '../../project/records';
import { textOf } from '../../project/tree';
import { parseStoredHtml } from '../read';
import { serializeDoc } from '../serialise';
import { writingExtensions } from '../schema';
import { ClipboardRules } from './clipboard';
import { canUndo, redoStep, undoWithinDepth, UndoLimit, UNDO_DEPTH, UNDO_GROUP_MS } from './history';
import { Shortcuts } from './keymap';
import { PasteRules } from './paste';
import { EmptyHint } from './placeholder';
import { editorRegistry, type EditorRegistry } from './registry.svelte';
import { Shorthand } from './shorthand';
import { TrailingParagraph } from './trailing';
import { SmartTypography } from './typography';
import { Typewriter } from './typewriter';
import { DEFAULT_LABEL, DEFAULT_PLACEHOLDER, TEXT_CLASS } from './text-area';

/** The pause after the last change before the text is saved. */
export const SAVE_DELAY_MS = 300;

/** Where an editor reads and saves its document's text. */
export interface DocumentStore {
  read(id: NodeId): string;
  write(id: NodeId, html: string): void;
}

const projectStore: DocumentStore = { read: textOf, write: setDocumentHtml };

/** Properties fixed when an editor is created. */
export interface DocumentEditorOptions {
  id: NodeId;
  placeholder?: string;
  /** Keep the caret line at a fixed height in the scrolling page. */
  typewriter?: boolean;
  /** Take the focus on creation, caret at the end. */
  autofocus?: boolean;
  label?: string;
  /** Defaults to the project state. */
  store?: DocumentStore;
  /** Defaults to the program's registry. */
  registry?: EditorRegistry<DocumentEditor>;
}

/** The character styles a toolbar can toggle. */
export type MarkName = 'bold' | 'italic' | 'underline' | 'strike';
/** The paragraph styles of the toolbar's choice. */
export type ParagraphStyle = 'p' | 'h1' | 'h2' | 'h3' | 'quote';

const byElement = new WeakMap<Element, DocumentEditor>();

/** How many wrappers a block may be lifted out of on its way out of quotes. */
const MAX_LIFTS = 32;

/**
 * Lifts the blocks at the selection until no block quote holds them. The engine's lift takes
 * them out of the innermost wrapper only: from a list inside a quote, out of the list alone.
 */
function liftOutOfQuotes(tr: Transaction): void {
  for (let i = 0; i < MAX_LIFTS; i++) {
    const { $from, $to } = tr.selection;
    let quoted = false;
    for (let depth = $from.depth; depth > 0 && !quoted; depth--) quoted = $from.node(depth).type.name === 'blockquote';
    if (!quoted) return;
    const range = $from.blockRange($to);
    const target = range && liftTarget(range);
    if (!range || target === null) return;
    tr.lift(range, target);
  }
}

/** The live editor whose element this is, if any. */
export function editorOn(element: Element): DocumentEditor | undefined {
  return byElement.get(element);
}

/** One editor on one document. */
export class DocumentEditor {
  /** The document being edited. */
  readonly id: NodeId;
  /** The element the editor lives in. */
  readonly element: HTMLElement;
  private readonly engine: Editor;
  private readonly store: DocumentStore;
  private readonly registry: EditorRegistry<DocumentEditor>;
  /** The stored string this editor last wrote or loaded. */
  private lastSynced: string;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private focusTimer: ReturnType<typeof setTimeout> | null = null;
  private shownDoc: PMNode;
  private followingOutside = false;
  private destroyed = false;

  constructor(element: HTMLElement, options: DocumentEditorOptions) {
    this.id = options.id;
    this.element = element;
    this.store = options.store ?? projectStore;
    this.registry = options.registry ?? editorRegistry;
    this.lastSynced = this.store.read(this.id);
    const extensions: Extensions = [
      ...writingExtensions({
        undoRedo: { depth: UNDO_DEPTH, newGroupDelay: UNDO_GROUP_MS },
        dropcursor: { color: false, width: 1, class: 'lp-dropcursor' },
        gapcursor: true,
        listKeymap: {},
      }),
      SmartTypography,
      Shorthand,
      Shortcuts,
      UndoLimit,
      PasteRules,
      ClipboardRules,
      TrailingParagraph,
      EmptyHint.configure({ text: options.placeholder ?? DEFAULT_PLACEHOLDER }),
    ];
    if (options.typewriter) extensions.push(Typewriter);
    this.engine = new Editor({
      element,
      extensions,
      content: parseStoredHtml(this.lastSynced).toJSON(),
      injectCSS: false,
      enableInputRules: ['smartTypography', 'shorthand'],
      enablePasteRules: false,
      editorProps: {
        attributes: {
          class: TEXT_CLASS,
          role: 'textbox',
          'aria-multiline': 'true',
          'aria-label': options.label ?? DEFAULT_LABEL,
          spellcheck: 'true',
        },
      },
    });
    this.shownDoc = this.engine.state.doc;
    this.engine.on('transaction', () => this.changed());
    this.engine.on('focus', () => this.registry.setActiveEditor(this, this.id));
    // A focused editor that Svelte removes from the page blurs inside Svelte's update, where no
    // state may change: the save waits for the microtask after it (or for destroy, if sooner).
    this.engine.on('blur', () => queueMicrotask(() => this.flushIfPending()));
    this.registry.attach(this);
    byElement.set(element, this);
    if (options.autofocus || this.registry.activeEditor() === null) this.registry.setActiveEditor(this, this.id);
    if (options.autofocus) {
      this.focusTimer = setTimeout(() => {
        this.focusTimer = null;
        if (!this.destroyed) this.engine.commands.focus('end');
      }, 0);
    }
  }

  private changed(): void {
    const doc = this.engine.state.doc;
    if (doc !== this.shownDoc) {
      this.shownDoc = doc;
      if (!this.followingOutside) this.scheduleSave();
    }
    this.registry.bump();
  }

  private scheduleSave(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), SAVE_DELAY_MS);
  }

  /** Whether a save is waiting for the pause to end. */
  get savePending(): boolean {
    return this.timer !== null;
  }

  /** Saves now: the canonical string ("" when empty) goes to the project state. */
  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const html = serializeDoc(this.engine.state.doc);
    this.lastSynced = html;
    this.store.write(this.id, html);
  }

  private flushIfPending(): void {
    if (this.timer !== null) this.flush();
  }

  /**
   * Takes in a stored string changed from outside (a snapshot restore, a backup import) as one
   * undoable replacement. Ignored while a save is pending: the editor's own text wins.
   */
  follow(stored: string): void {
    if (this.destroyed || stored === this.lastSynced || this.timer !== null) return;
    this.lastSynced = stored;
    const doc = parseStoredHtml(stored, this.engine.schema);
    const { state } = this.engine;
    const tr = closeHistory(state.tr.replaceWith(0, state.doc.content.size, doc.content));
    this.followingOutside = true;
    try {
      this.engine.view.dispatch(tr);
    } finally {
      this.followingOutside = false;
    }
    // The trailing paragraph appended to the new text is an edit of ours and is saved as one.
    if (this.engine.state.doc !== tr.doc) this.scheduleSave();
  }

  /** Flushes a pending save, leaves the registry and tears the engine down. */
  destroy(): void {
    if (this.destroyed) return;
    this.flushIfPending();
    if (this.focusTimer !== null) clearTimeout(this.focusTimer);
    this.destroyed = true;
    byElement.delete(this.element);
    this.registry.detach(this);
    this.registry.clearActiveEditor(this);
    this.engine.destroy();
  }

  // ---- commands (each gives the editor the focus back at its selection first) ----

  /** Gives the editor the keyboard focus, at its selection. */
  focus(): void {
    this.engine.commands.focus();
  }

  /**
   * Takes a click on the page outside the text at the given point of the screen: below the text
   * the caret goes to its end, beside it to the nearest place on the line at that height.
   */
  focusNear(x: number, y: number): void {
    const { view } = this.engine;
    const box = view.dom.getBoundingClientRect();
    const { doc } = view.state;
    let selection = Selection.atEnd(doc);
    if (y < box.bottom) {
      const hit = view.posAtCoords({
        left: Math.min(Math.max(x, box.left + 1), box.right - 1),
        top: Math.min(Math.max(y, box.top + 1), box.bottom - 1),
      });
      if (hit) selection = Selection.near(doc.resolve(hit.pos));
    }
    view.focus();
    view.dispatch(view.state.tr.setSelection(selection).scrollIntoView());
  }

  /** Toggles a character style. */
  toggleMark(mark: MarkName): void {
    const chain = this.engine.chain().focus();
    if (mark === 'bold') chain.toggleBold();
    else if (mark === 'italic') chain.toggleItalic();
    else if (mark === 'underline') chain.toggleUnderline();
    else chain.toggleStrike();
    chain.run();
  }

  /** Toggles a bulleted list. */
  toggleBulletList(): void {
    this.engine.chain().focus().toggleBulletList().run();
  }

  /** Inserts a scene break where the selection is and moves on past it. */
  insertSceneBreak(): void {
    this.engine.chain().focus().setHorizontalRule().run();
  }

  /** Undo, within the history's depth. */
  undo(): void {
    this.engine.commands.focus();
    undoWithinDepth(this.engine.state, this.engine.view.dispatch);
  }

  /** Redo. */
  redo(): void {
    this.engine.commands.focus();
    redoStep(this.engine.state, this.engine.view.dispatch);
  }

  /** Gives the blocks at the selection a paragraph style, as one undo step. */
  setParagraphStyle(style: ParagraphStyle): void {
    const chain = this.engine.chain().focus();
    if (style === 'quote') chain.setParagraph().wrapIn('blockquote');
    else {
      chain.command(({ tr }) => {
        liftOutOfQuotes(tr);
        return true;
      });
      if (style === 'p') chain.setParagraph();
      else chain.setHeading({ level: Number(style[1]) as 1 | 2 | 3 });
    }
    chain.run();
  }

  // ---- queries ----

  /** Whether a mark or node type (with attributes, such as a heading level) is active at the selection. */
  isActive(name: string, attributes?: Record<string, unknown>): boolean {
    return this.engine.isActive(name, attributes);
  }

  /** The paragraph style at the selection: the heading level, else "quote" inside a block quote, else "p". */
  paragraphStyle(): ParagraphStyle {
    const { $from } = this.engine.state.selection;
    const parent = $from.parent;
    if (parent.type.name === 'heading') {
      const level: unknown = parent.attrs.level;
      return level === 2 ? 'h2' : level === 3 ? 'h3' : 'h1';
    }
    for (let depth = $from.depth; depth > 0; depth--) {
      if ($from.node(depth).type.name === 'blockquote') return 'quote';
    }
    return 'p';
  }

  /** Whether there is something to undo. */
  canUndo(): boolean {
    return canUndo(this.engine.state);
  }

  /** Whether there is something to redo. */
  canRedo(): boolean {
    return redoDepth(this.engine.state) > 0;
  }
}
