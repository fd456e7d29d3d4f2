/**
 * A small, tolerant HTML fragment parser for stored document HTML. It builds a plain tree the way a
 * browser would for the markup our documents hold (implied ends of `p` and `li`, void elements,
 * character references) and never fails: anything it cannot read becomes text or is skipped.
 */
import { IGNORED_ELEMENTS, VOID_ELEMENTS } from './elements';
import { decodeEntities } from './entities';

/** An element of the parsed tree; tag names are lower case. */
export interface HtmlElement {
  kind: 'element';
  tag: string;
  attrs: Map<string, string>;
  children: HtmlNode[];
}

/** A run of decoded text. */
export interface HtmlText {
  kind: 'text';
  text: string;
}

/** A node of the parsed tree. */
export type HtmlNode = HtmlElement | HtmlText;

// Start tags that end an open paragraph.
const CLOSES_P = new Set([
  'address',
  'article',
  'aside',
  'blockquote',
  'details',
  'div',
  'dl',
  'fieldset',
  'figcaption',
  'figure',
  'footer',
  'form',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'header',
  'hr',
  'li',
  'main',
  'nav',
  'ol',
  'p',
  'pre',
  'section',
  'table',
  'ul',
]);
const HEADINGS = new Set(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
// Elements past which an implied end of `p` or `li` is not looked for.
const P_SCOPE: ReadonlySet<string> = new Set(['table', 'td', 'th', 'caption', 'button']);
const LIST_SCOPE: ReadonlySet<string> = new Set(['ul', 'ol', 'blockquote', 'table', 'td', 'th']);

const TAG_NAME = /[A-Za-z][^\s/>]*/y;
const ATTRIBUTE = /\s*([^\s"'>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/y;

function element(tag: string): HtmlElement {
  return { kind: 'element', tag, attrs: new Map(), children: [] };
}

/** Parses html as the children of one container element. */
export function parseFragment(html: string): HtmlNode[] {
  const root = element('#root');
  const stack: HtmlElement[] = [root];
  const top = () => stack[stack.length - 1];
  const n = html.length;
  let i = 0;

  const addText = (raw: string) => {
    if (raw.length === 0) return;
    const text = decodeEntities(raw);
    const kids = top().children;
    const last = kids[kids.length - 1];
    if (last && last.kind === 'text') last.text += text;
    else kids.push({ kind: 'text', text });
  };
  const closeTo = (index: number) => {
    stack.length = index;
  };
  const findOpen = (tag: string, stopAt?: ReadonlySet<string>): number => {
    for (let k = stack.length - 1; k > 0; k--) {
      const t = stack[k].tag;
      if (t === tag) return k;
      if (stopAt?.has(t)) return -1;
    }
    return -1;
  };

  while (i < n) {
    const lt = html.indexOf('<', i);
    if (lt === -1) {
      addText(html.slice(i));
      break;
    }
    if (lt > i) addText(html.slice(i, lt));
    i = lt;
    const next = html.charCodeAt(i + 1);
    if (html.startsWith('<!--', i)) {
      const end = html.indexOf('-->', i + 4);
      i = end === -1 ? n : end + 3;
      continue;
    }
    if (next === 33 /* ! */ || next === 63 /* ? */) {
      const end = html.indexOf('>', i + 2);
      i = end === -1 ? n : end + 1;
      continue;
    }
    if (next === 47 /* / */) {
      TAG_NAME.lastIndex = i + 2;
      const m = TAG_NAME.exec(html);
      const end = html.indexOf('>', i + 2);
      if (!m) {
        // "</>" is skipped; "</ x>" is a bogus comment.
        i = end === -1 ? n : end + 1;
        continue;
      }
      i = end === -1 ? n : end + 1;
      const tag = m[0].toLowerCase();
      const at = tag === 'li' ? findOpen('li', LIST_SCOPE) : findOpen(tag);
      if (at > 0) closeTo(at);
      continue;
    }
    TAG_NAME.lastIndex = i + 1;
    const m = TAG_NAME.exec(html);
    if (!m) {
      addText('<');
      i++;
      continue;
    }
    const tag = m[0].toLowerCase();
    const el = element(tag);
    let j = TAG_NAME.lastIndex;
    for (;;) {
      ATTRIBUTE.lastIndex = j;
      const a = ATTRIBUTE.exec(html);
      if (!a || a[0].length === 0) break;
      const name = a[1].toLowerCase();
      if (!el.attrs.has(name)) el.attrs.set(name, decodeEntities(a[2] ?? a[3] ?? a[4] ?? ''));
      j = ATTRIBUTE.lastIndex;
    }
    const end = html.indexOf('>', j);
    i = end === -1 ? n : end + 1;

    // An ignored element's content is skipped as raw text up to its end tag.
    if (IGNORED_ELEMENTS.has(tag)) {
      const close = html.toLowerCase().indexOf('</' + tag, i);
      i = close === -1 ? n : html.indexOf('>', close) + 1 || n;
      continue;
    }
    if (CLOSES_P.has(tag)) {
      const p = findOpen('p', P_SCOPE);
      if (p > 0) closeTo(p);
    }
    if (tag === 'li') {
      const li = findOpen('li', LIST_SCOPE);
      if (li > 0) closeTo(li);
    }
    if (HEADINGS.has(tag) && HEADINGS.has(top().tag)) closeTo(stack.length - 1);
    top().children.push(el);
    if (!VOID_ELEMENTS.has(tag)) stack.push(el);
  }
  return root.children;
}
