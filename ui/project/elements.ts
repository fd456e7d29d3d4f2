/**
 * The kinds of element in stored HTML, one table for its three readers: the editor's
 * (writing/read.ts), the parser behind compile and export (html.ts) and the word count
 * (words.ts), so that markup from a backup or a paste reads alike for each.
 */

/** Elements whose content is never text of a document (a `head` in a body is no element at all). */
export const IGNORED_ELEMENTS: ReadonlySet<string> = new Set([
  'script',
  'style',
  'title',
  'noscript',
  'object',
  'textarea',
  // Inert template content, and frame or embed fallbacks whose "text" is markup source never shown.
  'template',
  'iframe',
  'noembed',
  'noframes',
]);

/** Elements a document keeps as blocks of their own. */
export const KEPT_BLOCKS: ReadonlySet<string> = new Set(['p', 'h1', 'h2', 'h3', 'blockquote', 'ul', 'ol', 'li', 'hr']);

/** Elements a document does not keep that still break the line: their text starts a paragraph of its own. */
export const LINE_BREAKING: ReadonlySet<string> = new Set([
  'address',
  'article',
  'aside',
  'canvas',
  'caption',
  'center',
  'dd',
  'details',
  'dialog',
  'dir',
  'div',
  'dl',
  'dt',
  'fieldset',
  'figcaption',
  'figure',
  'footer',
  'form',
  'h4',
  'h5',
  'h6',
  'header',
  'hgroup',
  'legend',
  'listing',
  'main',
  'menu',
  'nav',
  'output',
  'plaintext',
  'pre',
  'search',
  'section',
  'summary',
  'table',
  'tbody',
  'td',
  'tfoot',
  'th',
  'thead',
  'tr',
  'xmp',
]);

/** Block-level elements, kept or not: they separate the text around them. */
export const BLOCK_ELEMENTS: ReadonlySet<string> = new Set([...KEPT_BLOCKS, ...LINE_BREAKING]);

/** Elements without content or end tag. */
export const VOID_ELEMENTS: ReadonlySet<string> = new Set([
  'area',
  'base',
  'br',
  'col',
  'embed',
  'hr',
  'img',
  'input',
  'link',
  'meta',
  'param',
  'source',
  'track',
  'wbr',
]);
