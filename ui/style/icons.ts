/**
 * The icon set: name → list of [tag, attributes] on a 24-unit grid, drawn by Icon.svelte with
 * a 1.6 stroke in the current colour. Drawings come from Lucide (named imports only, so the
 * build keeps just these); `draft` is our own, Lucide's page with two text lines.
 */
import {
  ArrowDownToLine,
  ArrowUpToLine,
  Book,
  Bookmark,
  Camera,
  Check,
  ChevronDown,
  ChevronLeft,
  ChevronRight,
  ChevronUp,
  Ellipsis,
  File,
  FileText,
  Folder,
  FolderOpen,
  FolderPlus,
  FolderSearch,
  Italic,
  LayoutGrid,
  LetterB,
  List,
  Menu,
  PanelLeft,
  PanelRight,
  Pencil,
  Plus,
  Redo2,
  RotateCcw,
  Scan,
  Search,
  SeparatorHorizontal,
  Strikethrough,
  TextQuote,
  Trash,
  TriangleExclamationPoint,
  Underline,
  Undo2,
  X,
} from 'lucide';

/** One element of a drawing: its SVG tag and its attributes. */
export type IconElement = readonly [tag: string, attrs: Readonly<Record<string, string | number | undefined>>];

/** A whole drawing. */
export type IconDrawing = readonly IconElement[];

const draft: IconDrawing = [...File, ['path', { d: 'M16 13H8' }], ['path', { d: 'M16 17H8' }]];

/** Every icon the interface draws, by name. */
export const icons: Readonly<Record<string, IconDrawing>> = {
  draft,
  research: FolderSearch,
  trash: Trash,
  folder: Folder,
  'folder-open': FolderOpen,
  text: File,
  stack: FileText,
  chevron: ChevronRight,
  plus: Plus,
  'folder-plus': FolderPlus,
  write: Pencil,
  cards: LayoutGrid,
  outline: List,
  binder: PanelLeft,
  inspector: PanelRight,
  focus: Scan,
  compile: Bookmark,
  search: Search,
  more: Ellipsis,
  close: X,
  camera: Camera,
  restore: RotateCcw,
  up: ChevronUp,
  down: ChevronDown,
  left: ChevronLeft,
  right: ChevronRight,
  check: Check,
  alert: TriangleExclamationPoint,
  download: ArrowDownToLine,
  upload: ArrowUpToLine,
  bold: LetterB,
  italic: Italic,
  underline: Underline,
  strike: Strikethrough,
  quote: TextQuote,
  list: List,
  hr: SeparatorHorizontal,
  undo: Undo2,
  redo: Redo2,
  menu: Menu,
  book: Book,
};

/** The drawing for `name`, or undefined for a name outside the set (including inherited keys like "toString"). */
export function iconDrawing(name: string): IconDrawing | undefined {
  return Object.hasOwn(icons, name) ? icons[name] : undefined;
}

const escapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const attribute = (value: unknown) => String(value).replace(/[&<>"]/g, (c) => escapes[c]);
const markups = new Map<string, string>();

/**
 * The shapes of `name`'s drawing as SVG markup, made once per name; undefined outside the set.
 * An icon drawn from markup is one parse, where each shape built as an element of its own cost
 * about a millisecond an icon while the main screen first mounted in the real program.
 */
export function iconMarkup(name: string): string | undefined {
  let markup = markups.get(name);
  if (markup === undefined) {
    const drawing = iconDrawing(name);
    if (!drawing) return undefined;
    markup = drawing
      .map(([tag, attrs]) => {
        const set = Object.entries(attrs).filter(([, v]) => v !== undefined);
        return `<${tag}${set.map(([k, v]) => ` ${k}="${attribute(v)}"`).join('')}/>`;
      })
      .join('');
    markups.set(name, markup);
  }
  return markup;
}

/** Symbols of the named icons for a sprite, each with the element id `idOf` gives it. */
export function spriteMarkup<N extends string>(names: readonly N[], idOf: (name: N) => string): string {
  return names
    .map((name) => `<symbol id="${attribute(idOf(name))}" viewBox="0 0 24 24">${iconMarkup(name) ?? ''}</symbol>`)
    .join('');
}
