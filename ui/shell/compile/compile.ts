/**
 * Compile: the Manuscript as one file, in one of four formats. A pure function of the meta record,
 * the contents and the manuscript word count; the dialog around it only shows and saves the result.
 */
import { entry, escapeHtml, htmlToMarkdown, htmlToText, nodeReader, type Dict } from '../../project';
import type { BinderNode, CompileFormat, NodeId, ProjectMeta } from '../../project/records';
import { modelHtml } from '../../writing/model-html';

/** One output format. */
export interface CompileFormatInfo {
  id: CompileFormat;
  name: string;
  ext: string;
  blurb: string;
}

/** The formats, in the order the dialog offers them. */
export const FORMATS: readonly CompileFormatInfo[] = [
  {
    id: 'manuscript',
    name: 'Standard manuscript',
    ext: 'html',
    blurb: 'Double-spaced, title page, # between scenes. What agents and editors expect.',
  },
  {
    id: 'reader',
    name: 'Reading copy',
    ext: 'html',
    blurb: 'Book-like typography for beta readers or reading on a tablet.',
  },
  {
    id: 'markdown',
    name: 'Markdown',
    ext: 'md',
    blurb: 'Plain text with light formatting. Opens anywhere, converts to anything.',
  },
  { id: 'plain', name: 'Plain text', ext: 'txt', blurb: 'No formatting at all.' },
];

/** The format of an id; a stored id that names none of them compiles as the first. */
export function formatOf(id: unknown): CompileFormatInfo {
  return FORMATS.find((f) => f.id === id) ?? FORMATS[0];
}

/** One chapter (a folder) or scene (any other document) of the manuscript, in book order. */
export interface CompileItem {
  kind: 'chapter' | 'scene';
  id: NodeId;
  title: string;
  /** 0 for children of the Manuscript. */
  depth: number;
  /** Scenes only: the stored text, "" when there is none. */
  html?: string;
}

/** What compile gives: the whole file, the fragment the preview shows, and the file's extension. */
export interface CompileResult {
  text: string;
  html: string;
  ext: string;
  /** HTML formats: the fragment's content as its top-level pieces, so a preview can keep those that stay. */
  parts?: readonly string[];
}

/** The stylesheet of the Standard manuscript. */
export const MANUSCRIPT_CSS = [
  '.cp-ms{font-family:"Courier Prime","Courier New",Courier,monospace;font-size:12pt;line-height:2;max-width:6.5in;margin:0 auto;color:#111;background:#fff;padding:1in 0}',
  '.cp-ms p{margin:0;text-indent:.5in}.cp-ms .cp-sep{text-align:center;text-indent:0;margin:1em 0}',
  '.cp-ms .cp-title{position:relative;min-height:8in;margin-bottom:2in}.cp-ms .cp-tl{position:absolute;left:0;top:0}.cp-ms .cp-tr{position:absolute;right:0;top:0}',
  '.cp-ms .cp-tc{position:absolute;top:40%;width:100%;text-align:center}.cp-ms .cp-tc h1{font-size:12pt;font-weight:normal;text-transform:uppercase;margin:0}.cp-ms .cp-tc p{text-indent:0}',
  '.cp-ms .cp-ch{font-size:12pt;font-weight:normal;text-align:center;text-transform:uppercase;margin:3in 0 1em;page-break-before:always}',
  '.cp-ms h1,.cp-ms h2,.cp-ms h3{font-size:12pt}.cp-ms blockquote{margin:0 .5in}',
].join('\n');

/** The stylesheet of the Reading copy. */
export const READER_CSS = [
  '.cp-rd{font-family:"Newsreader",Georgia,serif;font-size:19px;line-height:1.6;max-width:34em;margin:0 auto;padding:3em 1.25em;color:#1d1f24;background:#fdfdfb}',
  '.cp-rd p{margin:0;text-indent:1.4em}.cp-rd h2+.cp-scene p:first-child,.cp-rd .cp-sep+.cp-scene p:first-child{text-indent:0}',
  '.cp-rd .cp-title{text-align:center;margin:4em 0 6em}.cp-rd .cp-title h1{font-weight:500;font-size:2.4em;letter-spacing:-.01em;margin:0 0 .3em}.cp-rd .cp-title p{text-indent:0;font-style:italic}',
  '.cp-rd .cp-ch{text-align:center;font-weight:500;font-size:1.3em;margin:4em 0 2em}.cp-rd .cp-sep{text-align:center;text-indent:0;margin:1.5em 0;letter-spacing:.5em}',
  '.cp-rd blockquote{margin:1em 2em;font-style:italic}',
].join('\n');

/** The manuscript's items in book order: excluded subtrees left out whole, a document's children after it. */
export function collectItems(meta: ProjectMeta, contents: Dict<string>): CompileItem[] {
  const read = nodeReader(meta.nodes);
  const items: CompileItem[] = [];
  // A damaged tree (a cycle, a node in two lists) gives each item once.
  const seen = new Set<NodeId>([meta.draftId]);
  const walk = (list: readonly NodeId[], depth: number) => {
    for (const id of list) {
      const node: BinderNode | undefined = read(id);
      if (!node || node.include !== true || seen.has(id)) continue;
      seen.add(id);
      if (node.type === 'folder') items.push({ kind: 'chapter', id, title: node.title, depth });
      else items.push({ kind: 'scene', id, title: node.title, depth, html: entry(contents, id) ?? '' });
      walk(node.children, depth + 1);
    }
  };
  walk(read(meta.draftId)?.children ?? [], 0);
  return items;
}

/** The title page's "about" figure: to the hundred below 1,000 (at least 100), else to the thousand, halves up. */
export function wordEstimate(words: number): string {
  const w = Math.max(0, words);
  const about = w < 1000 ? Math.max(100, Math.round(w / 100) * 100) : Math.round(w / 1000) * 1000;
  return about.toLocaleString();
}

/** The file name offered for a project title and extension. */
export function compileFileName(title: string, ext: string): string {
  const base = (title || 'Manuscript').replace(/[\\/:*?"<>|]+/g, '').trim();
  return (base || 'Manuscript') + '.' + ext;
}

const BLANK = /^\s*$/;
const TAGS = /<[^>]*>/g;

/** The book in the format of the compile settings (an unknown format as the first). */
export function compile(meta: ProjectMeta, contents: Dict<string>, words: number): CompileResult {
  const format = formatOf(meta.compile.format);
  const items = collectItems(meta, contents);
  if (format.id === 'markdown' || format.id === 'plain') return compileText(meta, items, format);
  return compileHtml(meta, items, format, words);
}

function separatorOf(meta: ProjectMeta): string {
  return meta.compile.sceneSep || '#';
}

function compileText(meta: ProjectMeta, items: readonly CompileItem[], format: CompileFormatInfo): CompileResult {
  const markdown = format.id === 'markdown';
  const title = meta.title || 'Untitled';
  const author = meta.author || '';
  const blocks: string[] = [];
  if (meta.compile.titlePage) {
    if (markdown) blocks.push('# ' + title + (author ? '\n\n*by ' + author + '*' : ''));
    else blocks.push(title.toUpperCase() + (author ? '\nby ' + author : ''));
  }
  let sceneWritten = false;
  for (const item of items) {
    if (item.kind === 'chapter') {
      if (meta.compile.chapterTitles) {
        blocks.push(markdown ? '#'.repeat(Math.min(item.depth + 2, 4)) + ' ' + item.title : item.title.toUpperCase());
      }
      sceneWritten = false;
      continue;
    }
    const text = markdown ? htmlToMarkdown(item.html) : htmlToText(item.html);
    if (BLANK.test(text)) continue;
    if (sceneWritten) blocks.push(separatorOf(meta));
    blocks.push(text);
    sceneWritten = true;
  }
  const text = blocks.join('\n\n') + '\n';
  return { text, html: '<pre class="cp-pre">' + escapeHtml(text) + '</pre>', ext: format.ext };
}

function compileHtml(
  meta: ProjectMeta,
  items: readonly CompileItem[],
  format: CompileFormatInfo,
  words: number,
): CompileResult {
  const manuscript = format.id === 'manuscript';
  const title = escapeHtml(meta.title || 'Untitled');
  const author = escapeHtml(meta.author || '');
  const parts: string[] = [];
  if (meta.compile.titlePage) {
    parts.push(
      manuscript
        ? '<section class="cp-title"><div class="cp-tl">' +
            author +
            '</div><div class="cp-tr">about ' +
            wordEstimate(words) +
            ' words</div><div class="cp-tc"><h1>' +
            title +
            '</h1><p>by ' +
            (author || 'Author') +
            '</p></div></section>'
        : '<section class="cp-title"><h1>' + title + '</h1>' + (author ? '<p>' + author + '</p>' : '') + '</section>',
    );
  }
  const separator = '<p class="cp-sep">' + escapeHtml(separatorOf(meta)) + '</p>';
  let sceneWritten = false;
  for (const item of items) {
    if (item.kind === 'chapter') {
      if (meta.compile.chapterTitles) parts.push('<h2 class="cp-ch">' + escapeHtml(item.title) + '</h2>');
      sceneWritten = false;
      continue;
    }
    const html = modelHtml(item.html ?? '');
    if (BLANK.test(html.replace(TAGS, ''))) continue;
    if (sceneWritten) parts.push(separator);
    parts.push('<div class="cp-scene">' + html + '</div>');
    sceneWritten = true;
  }
  const fragment = '<div class="cp ' + (manuscript ? 'cp-ms' : 'cp-rd') + '">' + parts.join('') + '</div>';
  const text =
    '<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1"><title>' +
    title +
    '</title><style>' +
    (manuscript ? MANUSCRIPT_CSS : READER_CSS) +
    '</style></head><body>' +
    fragment +
    '</body></html>';
  return { text, html: fragment, ext: format.ext, parts };
}
