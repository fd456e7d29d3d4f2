/**
 * Reading the stored document format: the tolerant reading of any HTML string (stored, pasted or
 * from a backup) into the document model; never throws.
 */
import { Mark, type Node as PMNode, type Schema } from '@tiptap/pm/model';
import { IGNORED_ELEMENTS, LINE_BREAKING } from '../project/elements';
import { storedSchema } from './schema';
import { LIST_TYPES, serializeDoc } from './serialise';
import { parseStyle, type Style } from './style-attribute';

/** Text nodes of pretty-printed markup: one tag per line reads as if there were none. */
const LAYOUT_LINE_FEED = /^\n(?:[ \t\n\f\r]{2})?$/;
const COLLAPSIBLE = /[ \t\n\r\f]+/g;
const ENDS_IN_WHITESPACE = /[ \t\n\r\f]$/;
const LINE_BREAK = /\r\n|\r|\n/;
/** A run of blanks holding at least one tab. */
const TAB_RUN = /[ \t]*\t[ \t]*/g;
const BOLD_WEIGHT = /^(?:bold|bolder|[5-9]\d{2,})$/;

type ContainerType = 'doc' | 'blockquote' | 'bulletList' | 'orderedList' | 'listItem';

interface Run {
  text: string | null; // null: a line break
  marks: readonly Mark[];
  pre: boolean;
}

interface TextblockDraft {
  kind: 'textblock';
  level: number; // 0: paragraph
  runs: Run[];
}

interface ContainerDraft {
  kind: 'container';
  type: ContainerType;
  attrs: { start: number; type: string | null } | null;
  children: Draft[];
  implicit: boolean; // opened by us to hold stray list items
}

type Draft = TextblockDraft | ContainerDraft | { kind: 'rule' };

interface Context {
  marks: readonly Mark[];
  pre: boolean;
}

type Work = { node: Node; context: Context } | { exit: () => void };

/** How a string is read besides the stored format's rules. */
export interface ReadOptions {
  /**
   * Keep a space at the very start of the first text and at the very end of the last: pasted
   * content joins the text around the caret there, so such a space stands between two words.
   */
  openEdges?: boolean;
}

/** Reads a stored (or pasted) HTML string into a document of the given schema; never throws on any string. */
export function parseStoredHtml(html: string, schema: Schema = storedSchema(), options: ReadOptions = {}): PMNode {
  const parsed = new DOMParser().parseFromString('<!DOCTYPE html><body>' + html, 'text/html');
  const root = parsed.body ?? parsed.documentElement;
  return new Reader(schema, options.openEdges ?? false).read(root);
}

/** The canonical stored form of any HTML string, serialise(read(html)); it ends in a paragraph like every stored document. */
export function normalizeStoredHtml(html: string): string {
  return serializeDoc(parseStoredHtml(html));
}

class Reader {
  private readonly doc: ContainerDraft = container('doc', null);
  private readonly stack: ContainerDraft[] = [this.doc];
  private textblock: TextblockDraft | null = null;
  /** The text last added to the open textblock: the end of its last run, without reading the whole run. */
  private tail = '';
  private readonly marks: Record<'bold' | 'italic' | 'strike' | 'underline', Mark>;
  // With open edges: the first and last textblocks opened, the first and last drafts given
  // content (text, a line break or a scene break), and the edge spaces dropped on the way.
  private firstTextblock: TextblockDraft | null = null;
  private lastTextblock: TextblockDraft | null = null;
  private firstContent: Draft | null = null;
  private lastContent: Draft | null = null;
  private leadingSpace: { draft: TextblockDraft | null; marks: readonly Mark[] } | null = null;
  private trailingSpace: { draft: TextblockDraft; marks: readonly Mark[] } | null = null;

  constructor(
    private readonly schema: Schema,
    private readonly openEdges = false,
  ) {
    const mark = (name: string) => schema.marks[name].create();
    this.marks = { bold: mark('bold'), italic: mark('italic'), strike: mark('strike'), underline: mark('underline') };
  }

  read(root: Node): PMNode {
    // An explicit work list rather than recursion: hostile markup may nest deeper than the call stack.
    const work: Work[] = [];
    pushChildren(work, root, { marks: Mark.none, pre: false });
    for (let item = work.pop(); item; item = work.pop()) {
      if ('exit' in item) item.exit();
      else this.visit(item.node, item.context, work);
    }
    this.endTextblock();
    if (this.openEdges) this.restoreEdgeSpaces();
    return this.build(this.doc);
  }

  /** Gives back the spaces dropped at the start of the first text and the end of the last. */
  private restoreEdgeSpaces(): void {
    const lead = this.leadingSpace;
    if (lead?.draft && lead.draft === this.firstTextblock && this.firstContent === lead.draft) {
      lead.draft.runs.unshift({ text: ' ', marks: lead.marks, pre: false });
    }
    const tail = this.trailingSpace;
    if (tail && tail.draft === this.lastTextblock && this.lastContent === tail.draft) {
      tail.draft.runs.push({ text: ' ', marks: tail.marks, pre: false });
    }
  }

  private visit(node: Node, context: Context, work: Work[]): void {
    if (node.nodeType === 3) {
      const text = node.nodeValue ?? '';
      if (!LAYOUT_LINE_FEED.test(text)) this.addText(text, context);
      return;
    }
    if (node.nodeType !== 1) return; // comments, processing instructions
    const element = node as Element;
    const name = element.localName.toLowerCase();
    if (IGNORED_ELEMENTS.has(name)) return;
    const style = parseStyle(element.getAttribute('style'));
    const inner: Context = {
      marks: this.styleMarks(style, this.tagMarks(name, style, context.marks)),
      pre: context.pre || name === 'pre' || (style.get('white-space')?.includes('pre') ?? false),
    };
    const enter = (exit: () => void) => {
      work.push({ exit });
      pushChildren(work, element, inner);
    };
    switch (name) {
      case 'p':
      case 'h1':
      case 'h2':
      case 'h3':
        this.openTextblock(name === 'p' ? 0 : Number(name[1]));
        return enter(() => this.endTextblock());
      case 'blockquote':
      case 'ul':
      case 'ol':
      case 'li': {
        const type: ContainerType =
          name === 'blockquote'
            ? 'blockquote'
            : name === 'ul'
              ? 'bulletList'
              : name === 'ol'
                ? 'orderedList'
                : 'listItem';
        this.openContainer(container(type, name === 'ol' ? orderedListAttrs(element, style) : null));
        return enter(() => this.closeContainer());
      }
      case 'hr': {
        this.endTextblock();
        const rule: Draft = { kind: 'rule' };
        this.place(rule);
        this.firstContent ??= rule;
        this.lastContent = rule;
        return;
      }
      case 'br':
        this.addRun({ text: null, marks: inner.marks, pre: inner.pre });
        return;
      default:
        if (LINE_BREAKING.has(name)) {
          this.endTextblock();
          return enter(() => this.endTextblock());
        }
        return enter(() => {});
    }
  }

  private tagMarks(name: string, style: Style, marks: readonly Mark[]): readonly Mark[] {
    switch (name) {
      case 'strong':
        return this.marks.bold.addToSet(marks);
      case 'b':
        return style.get('font-weight') === 'normal' ? marks : this.marks.bold.addToSet(marks);
      case 'em':
        return this.marks.italic.addToSet(marks);
      case 'i':
        return style.get('font-style') === 'normal' ? marks : this.marks.italic.addToSet(marks);
      case 's':
      case 'del':
      case 'strike':
        return this.marks.strike.addToSet(marks);
      case 'u':
        return this.marks.underline.addToSet(marks);
      default:
        return marks;
    }
  }

  // Applied after the element's own mark, so an inline style that undoes it wins, as it does on screen.
  private styleMarks(style: Style, marks: readonly Mark[]): readonly Mark[] {
    if (style.size === 0) return marks;
    const weight = style.get('font-weight');
    if (weight !== undefined) {
      if (BOLD_WEIGHT.test(weight)) marks = this.marks.bold.addToSet(marks);
      else if (weight === '400') marks = this.marks.bold.removeFromSet(marks);
    }
    const fontStyle = style.get('font-style');
    if (fontStyle === 'italic') marks = this.marks.italic.addToSet(marks);
    else if (fontStyle === 'normal') marks = this.marks.italic.removeFromSet(marks);
    const decoration = style.get('text-decoration');
    if (decoration !== undefined) {
      if (decoration.includes('line-through')) marks = this.marks.strike.addToSet(marks);
      if (decoration.includes('underline')) marks = this.marks.underline.addToSet(marks);
    }
    return marks;
  }

  private addText(raw: string, context: Context): void {
    if (context.pre) {
      raw.split(LINE_BREAK).forEach((line, i) => {
        if (i > 0) this.addRun({ text: null, marks: context.marks, pre: true });
        // Documents hold no tabs: a run of blanks with one is a space, or nothing where a line starts.
        const text = line.replace(TAB_RUN, (run: string, at: number) => (at === 0 && this.atLineStart() ? '' : ' '));
        if (text) this.addRun({ text, marks: context.marks, pre: true });
      });
      return;
    }
    let text = raw.replace(COLLAPSIBLE, ' ');
    if (text.startsWith(' ') && this.atLineStart()) {
      text = text.slice(1);
      if (this.openEdges && this.firstContent === null && (text || this.textblock)) {
        this.leadingSpace = { draft: this.textblock, marks: context.marks };
      }
    }
    if (text) this.addRun({ text, marks: context.marks, pre: false });
  }

  /** At the start of a block, after a line break or after whitespace: a collapsible space here is dropped. */
  private atLineStart(): boolean {
    const last = this.textblock?.runs.at(-1);
    // A run grows by one text node at a time (the parser cuts long text into many): testing the
    // whole of it each time made a long paragraph quadratic to read.
    return !last || last.text === null || ENDS_IN_WHITESPACE.test(this.tail.slice(-1));
  }

  private addRun(run: Run): void {
    if (!this.textblock) this.openTextblock(0);
    const textblock = this.textblock!;
    if (this.leadingSpace && this.leadingSpace.draft === null) this.leadingSpace.draft = textblock;
    this.firstContent ??= textblock;
    this.lastContent = textblock;
    const runs = textblock.runs;
    const last = runs.at(-1);
    if (run.text !== null) this.tail = run.text;
    if (
      last &&
      last.text !== null &&
      run.text !== null &&
      last.pre === run.pre &&
      Mark.sameSet(last.marks, run.marks)
    ) {
      last.text += run.text;
    } else runs.push(run);
  }

  private openTextblock(level: number): void {
    this.endTextblock();
    const draft: TextblockDraft = { kind: 'textblock', level, runs: [] };
    this.place(draft);
    this.textblock = draft;
    this.firstTextblock ??= draft;
    this.lastTextblock = draft;
  }

  private endTextblock(): void {
    const draft = this.textblock;
    this.textblock = null;
    if (!draft) return;
    const { runs } = draft;
    for (let last = runs.at(-1); last && last.text !== null && !last.pre; last = runs.at(-1)) {
      const trimmed = last.text.replace(/ +$/, '');
      if (trimmed !== last.text && this.openEdges) this.trailingSpace = { draft, marks: last.marks };
      last.text = trimmed;
      if (last.text) break;
      runs.pop();
    }
  }

  private openContainer(draft: ContainerDraft): void {
    this.endTextblock();
    this.place(draft);
    this.stack.push(draft);
  }

  private closeContainer(): void {
    this.endTextblock();
    this.stack.pop();
  }

  /** Puts a block where the model allows it, wrapping it the way the markup evidently meant. */
  private place(draft: Draft): void {
    const parent = this.stack[this.stack.length - 1];
    const isItem = draft.kind === 'container' && draft.type === 'listItem';
    if (parent.type === 'bulletList' || parent.type === 'orderedList') {
      if (isItem) {
        parent.children.push(draft);
        return;
      }
      // Anything else inside a list (a nested list, loose text) continues the item above it.
      let item = parent.children.at(-1) as ContainerDraft | undefined;
      if (!item) parent.children.push((item = container('listItem', null)));
      item.children.push(draft);
      return;
    }
    if (isItem) {
      // A list item without a list: consecutive ones share one bulleted list.
      let list = parent.children.at(-1);
      if (!(list?.kind === 'container' && list.implicit)) {
        list = { ...container('bulletList', null), implicit: true };
        parent.children.push(list);
      }
      list.children.push(draft);
      return;
    }
    parent.children.push(draft);
  }

  private build(draft: Draft): PMNode {
    const { nodes } = this.schema;
    if (draft.kind === 'rule') return nodes.horizontalRule.create();
    if (draft.kind === 'textblock') {
      const content = draft.runs.map((run) =>
        run.text === null ? nodes.hardBreak.create(null, null, run.marks) : this.schema.text(run.text, run.marks),
      );
      return draft.level === 0
        ? nodes.paragraph.create(null, content)
        : nodes.heading.create({ level: draft.level }, content);
    }
    const children = draft.children.map((child) => this.build(child));
    const emptyParagraph = () => nodes.paragraph.create();
    switch (draft.type) {
      case 'doc':
        return this.schema.topNodeType.create(null, children.length ? children : [emptyParagraph()]);
      case 'blockquote':
        return nodes.blockquote.create(null, children.length ? children : [emptyParagraph()]);
      case 'listItem':
        if (children[0]?.type !== nodes.paragraph) children.unshift(emptyParagraph());
        return nodes.listItem.create(null, children);
      default: {
        const list = draft.type === 'bulletList' ? nodes.bulletList : nodes.orderedList;
        const items = children.length ? children : [nodes.listItem.create(null, emptyParagraph())];
        return list.create(draft.attrs, items);
      }
    }
  }
}

function container(type: ContainerType, attrs: ContainerDraft['attrs']): ContainerDraft {
  return { kind: 'container', type, attrs, children: [], implicit: false };
}

function pushChildren(work: Work[], parent: Node, context: Context): void {
  for (let child = parent.lastChild; child; child = child.previousSibling) work.push({ node: child, context });
}

function orderedListAttrs(element: Element, style: Style): { start: number; type: string | null } {
  const startAttribute = element.getAttribute('start');
  const start = startAttribute === null ? 1 : parseInt(startAttribute, 10);
  return { start: Number.isSafeInteger(start) ? start : 1, type: orderedListType(element, style) };
}

function orderedListType(element: Element, style: Style): string | null {
  const attribute = element.getAttribute('type')?.trim();
  if (attribute === '1') return null;
  if (attribute && LIST_TYPES.has(attribute)) return attribute;
  const own = listStyleType(style);
  if (own) return own;
  for (let child = element.firstElementChild; child; child = child.nextElementSibling) {
    if (child.localName.toLowerCase() === 'li') return listStyleType(parseStyle(child.getAttribute('style')));
  }
  return null;
}

function listStyleType(style: Style): string | null {
  switch (style.get('list-style-type')) {
    case 'upper-roman':
      return 'I';
    case 'lower-roman':
      return 'i';
    case 'upper-alpha':
    case 'upper-latin':
      return 'A';
    case 'lower-alpha':
    case 'lower-latin':
      return 'a';
    default:
      return null;
  }
}
