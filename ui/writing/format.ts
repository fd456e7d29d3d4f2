/**
 * The stored document format: the canonical serialisation of a document, and the tolerant
 * reading of any HTML string back into the document model. Editor, paste, compile and the
 * templates all go through this module.
 */
import { Mark, type Fragment, type Node as PMNode, type Schema } from '@tiptap/pm/model';
import { storedSchema } from './schema';

// ---------------------------------------------------------------------------------------------
// Writing

const OPEN_MARK: Readonly<Record<string, string>> = { bold: '<strong>', italic: '<em>', strike: '<s>', underline: '<u>' };
const CLOSE_MARK: Readonly<Record<string, string>> = { bold: '</strong>', italic: '</em>', strike: '</s>', underline: '</u>' };
// Outermost first; a schema built elsewhere may rank its marks differently, so we never rely on its order.
const MARK_RANK: Readonly<Record<string, number | undefined>> = { bold: 0, italic: 1, strike: 2, underline: 3 };
const LIST_TYPES: ReadonlySet<string> = new Set(['a', 'A', 'i', 'I']);

/** True when the document has no text character and no leaf (scene break or line break): it is stored as "". */
export function isEmptyDoc(doc: PMNode): boolean {
  return !hasLeaf(doc);
}

function hasLeaf(node: PMNode): boolean {
  if (node.isLeaf) return true;
  for (let i = 0; i < node.childCount; i++) if (hasLeaf(node.child(i))) return true;
  return false;
}

/** The stored string of a document: "" when empty, else its blocks in canonical form, ending in a paragraph. */
export function serializeDoc(doc: PMNode): string {
  if (isEmptyDoc(doc)) return '';
  const out = serializeFragment(doc.content);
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

// Saving escapes every run of the document after each typing pause, and most runs of prose need
// nothing: plain searches decide that faster than a regular expression.
function escapeText(text: string): string {
  const amp = text.includes('&');
  const lt = text.includes('<');
  const gt = text.includes('>');
  const nbsp = text.includes('\u00a0');
  if (!(amp || lt || gt || nbsp)) return text;
  let out = text;
  if (amp) out = out.replaceAll('&', '&amp;');
  if (lt) out = out.replaceAll('<', '&lt;');
  if (gt) out = out.replaceAll('>', '&gt;');
  if (nbsp) out = out.replaceAll('\u00a0', '&nbsp;');
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

/** Elements whose content is never text of the document. */
const IGNORED: ReadonlySet<string> = new Set([
  'head', 'script', 'style', 'title', 'noscript', 'object',
  // Inert template content, and frame or embed fallbacks whose "text" is markup source never shown.
  'template', 'iframe', 'noembed', 'noframes',
]);

/** Elements we do not keep that still break the line: their text starts a paragraph of its own. */
const BLOCK_ELEMENTS: ReadonlySet<string> = new Set([
  'address', 'article', 'aside', 'canvas', 'caption', 'center', 'dd', 'details', 'dialog', 'dir', 'div',
  'dl', 'dt', 'fieldset', 'figcaption', 'figure', 'footer', 'form', 'h4', 'h5', 'h6', 'header', 'hgroup',
  'legend', 'listing', 'main', 'menu', 'nav', 'output', 'plaintext', 'pre', 'search', 'section', 'summary',
  'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'tr', 'xmp',
]);

/** Text nodes of pretty-printed markup: one tag per line reads as if there were none. */
const LAYOUT_LINE_FEED = /^\n(?:[ \t\n\f\r]{2})?$/;
const COLLAPSIBLE = /[ \t\n\r\f]+/g;
const ENDS_IN_WHITESPACE = /[ \t\n\r\f]$/;
const LINE_BREAK = /\r\n|\r|\n/;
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

/** Reads a stored (or pasted) HTML string into a document of the given schema; never throws on any string. */
export function parseStoredHtml(html: string, schema: Schema = storedSchema): PMNode {
  const parsed = new DOMParser().parseFromString('<!DOCTYPE html><body>' + html, 'text/html');
  const root = parsed.body ?? parsed.documentElement;
  return new Reader(schema).read(root);
}

/** Same as `parseStoredHtml`: a stored string to a document. */
export const htmlToDoc = parseStoredHtml;

/** The canonical stored form of any HTML string, serialise(read(html)); it ends in a paragraph like every stored document. */
export function normalizeStoredHtml(html: string): string {
  return serializeDoc(parseStoredHtml(html));
}

class Reader {
  private readonly doc: ContainerDraft = container('doc', null);
  private readonly stack: ContainerDraft[] = [this.doc];
  private textblock: TextblockDraft | null = null;
  private readonly marks: Record<'bold' | 'italic' | 'strike' | 'underline', Mark>;

  constructor(private readonly schema: Schema) {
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
    return this.build(this.doc);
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
    if (IGNORED.has(name)) return;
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
          name === 'blockquote' ? 'blockquote' : name === 'ul' ? 'bulletList' : name === 'ol' ? 'orderedList' : 'listItem';
        this.openContainer(container(type, name === 'ol' ? orderedListAttrs(element, style) : null));
        return enter(() => this.closeContainer());
      }
      case 'hr':
        this.endTextblock();
        this.place({ kind: 'rule' });
        return;
      case 'br':
        this.addRun({ text: null, marks: inner.marks, pre: inner.pre });
        return;
      default:
        if (BLOCK_ELEMENTS.has(name)) {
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
        if (line) this.addRun({ text: line, marks: context.marks, pre: true });
      });
      return;
    }
    let text = raw.replace(COLLAPSIBLE, ' ');
    if (text.startsWith(' ') && this.atLineStart()) text = text.slice(1);
    if (text) this.addRun({ text, marks: context.marks, pre: false });
  }

  /** At the start of a block, after a line break or after whitespace: a collapsible space here is dropped. */
  private atLineStart(): boolean {
    const last = this.textblock?.runs.at(-1);
    return !last || last.text === null || ENDS_IN_WHITESPACE.test(last.text);
  }

  private addRun(run: Run): void {
    if (!this.textblock) this.openTextblock(0);
    const runs = this.textblock!.runs;
    const last = runs.at(-1);
    if (last && last.text !== null && run.text !== null && last.pre === run.pre && Mark.sameSet(last.marks, run.marks)) {
      last.text += run.text;
    } else runs.push(run);
  }

  private openTextblock(level: number): void {
    this.endTextblock();
    const draft: TextblockDraft = { kind: 'textblock', level, runs: [] };
    this.place(draft);
    this.textblock = draft;
  }

  private endTextblock(): void {
    const runs = this.textblock?.runs;
    this.textblock = null;
    if (!runs) return;
    for (let last = runs.at(-1); last && last.text !== null && !last.pre; last = runs.at(-1)) {
      last.text = last.text.replace(/ +$/, '');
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

/** Declarations of a style attribute, property → value, both lower-cased; the last one of a property wins. */
type Style = ReadonlyMap<string, string>;

const NO_STYLE: Style = new Map();

// Parsed from the attribute text ourselves: engines' CSSOM differs in how it reports shorthands and values.
function parseStyle(attribute: string | null): Style {
  if (!attribute) return NO_STYLE;
  const style = new Map<string, string>();
  const text = attribute.replace(/\/\*[\s\S]*?(?:\*\/|$)/g, '');
  let start = 0;
  let quote = '';
  let depth = 0;
  for (let i = 0; i <= text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = '';
      else if (c === '\\') i++;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(') depth++;
    else if (c === ')') depth = Math.max(0, depth - 1);
    else if ((c === ';' && depth === 0) || i === text.length) {
      const declaration = text.slice(start, i);
      const colon = declaration.indexOf(':');
      if (colon > 0) {
        const property = declaration.slice(0, colon).trim().toLowerCase();
        const value = declaration.slice(colon + 1).replace(/!\s*important\s*$/i, '').trim().toLowerCase();
        if (property) style.set(property, value);
      }
      start = i + 1;
    }
  }
  return style;
}
