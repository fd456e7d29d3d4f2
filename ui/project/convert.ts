/**
 * Plain-text and Markdown forms of stored HTML, for compile and snapshot previews.
 *
 * Paragraphs inside one blockquote or list item are separated by a line break; lists nested in an
 * item become indented lines under it; inline content at the top level (which the editor never
 * writes) is kept as one paragraph.
 */
import { BLOCK_ELEMENTS } from './elements';
import { parseFragment, type HtmlElement, type HtmlNode } from './html';

type Mode = 'text' | 'markdown';

function isBlock(node: HtmlNode): node is HtmlElement {
  return node.kind === 'element' && BLOCK_ELEMENTS.has(node.tag);
}

const WHITESPACE_ONLY = /^\s*$/;

/** The content of a list of nodes: inline runs and blocks, separated by line breaks where blocks meet. */
function content(nodes: readonly HtmlNode[], mode: Mode): string {
  let run = '';
  let parts: string[] | null = null;
  for (const node of nodes) {
    if (isBlock(node)) {
      parts ??= [];
      if (!WHITESPACE_ONLY.test(run)) parts.push(run);
      run = '';
      parts.push(nestedBlock(node, mode));
    } else {
      run += inline(node, mode);
    }
  }
  if (parts === null) return run;
  if (!WHITESPACE_ONLY.test(run)) parts.push(run);
  return parts.join('\n');
}

function inline(node: HtmlNode, mode: Mode): string {
  if (node.kind === 'text') return node.text;
  const inner = () => content(node.children, mode);
  if (node.tag === 'br') return mode === 'markdown' ? '  \n' : '\n';
  if (mode === 'text') return inner();
  switch (node.tag) {
    case 'strong':
    case 'b':
      return '**' + inner() + '**';
    case 'em':
    case 'i':
      return '*' + inner() + '*';
    case 's':
      return '~~' + inner() + '~~';
    case 'a':
      return '[' + inner() + '](' + (node.attrs.get('href') ?? '') + ')';
    default:
      return inner();
  }
}

/** Lines of one list item: its marker on the first line, the rest indented to match. */
function itemLines(item: HtmlElement, marker: string, mode: Mode): string {
  const lines = content(item.children, mode).trim().split('\n');
  const indent = ' '.repeat(marker.length);
  return lines.map((line, k) => (k === 0 ? marker + line : line === '' ? '' : indent + line)).join('\n');
}

function listItems(list: HtmlElement): HtmlElement[] {
  return list.children.filter((c): c is HtmlElement => c.kind === 'element' && c.tag === 'li');
}

function listLines(list: HtmlElement, mode: Mode): string[] {
  return listItems(list).map((item, k) => {
    const marker = mode === 'text' ? '• ' : list.tag === 'ol' ? `${k + 1}. ` : '- ';
    return itemLines(item, marker, mode);
  });
}

function quoteLines(text: string): string {
  return text
    .split('\n')
    .map((line) => '> ' + line)
    .join('\n');
}

/** A block inside a blockquote, a list item or another block. */
function nestedBlock(el: HtmlElement, mode: Mode): string {
  if (el.tag === 'ul' || el.tag === 'ol') return listLines(el, mode).join('\n');
  if (el.tag === 'hr') return mode === 'text' ? '#' : '* * *';
  if (el.tag === 'blockquote' && mode === 'markdown') return quoteLines(content(el.children, mode));
  return content(el.children, mode);
}

/** The top-level nodes, with each run of inline nodes gathered into one implied paragraph. */
function topLevel(html: string): HtmlNode[][] {
  const groups: HtmlNode[][] = [];
  let run: HtmlNode[] | null = null;
  for (const node of parseFragment(html)) {
    if (isBlock(node)) {
      run = null;
      groups.push([node]);
    } else {
      if (run === null) groups.push((run = []));
      run.push(node);
    }
  }
  return groups;
}

/** Plain text of stored HTML: blocks separated by blank lines, "#" for a scene break, "• " items. */
export function htmlToText(html: string | null | undefined): string {
  if (typeof html !== 'string' || html === '') return '';
  const out: string[] = [];
  for (const group of topLevel(html)) {
    const el = group[0];
    if (group.length === 1 && isBlock(el)) {
      if (el.tag === 'hr') out.push('#');
      else if (el.tag === 'ul' || el.tag === 'ol') out.push(...listLines(el, 'text'));
      else out.push(content(el.children, 'text').trim());
    } else {
      out.push(content(group, 'text').trim());
    }
  }
  return out.filter((s) => s !== '').join('\n\n');
}

/** Markdown of stored HTML; Markdown's special characters in the text are not escaped. */
export function htmlToMarkdown(html: string | null | undefined): string {
  if (typeof html !== 'string' || html === '') return '';
  const out: string[] = [];
  for (const group of topLevel(html)) {
    const el = group[0];
    if (group.length === 1 && isBlock(el)) {
      switch (el.tag) {
        case 'h1':
          out.push('# ' + content(el.children, 'markdown'));
          continue;
        case 'h2':
          out.push('## ' + content(el.children, 'markdown'));
          continue;
        case 'h3':
          out.push('### ' + content(el.children, 'markdown'));
          continue;
        case 'blockquote':
          out.push(quoteLines(content(el.children, 'markdown')));
          continue;
        case 'hr':
          out.push('* * *');
          continue;
        case 'ul':
        case 'ol':
          if (listItems(el).length > 0) out.push(listLines(el, 'markdown').join('\n'));
          continue;
      }
      const text = content(el.children, 'markdown').trim();
      if (text !== '') out.push(text);
    } else {
      const text = content(group, 'markdown').trim();
      if (text !== '') out.push(text);
    }
  }
  return out.join('\n\n');
}
