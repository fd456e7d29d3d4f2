/**
 * Stored text reduced to what the document model holds, for output that a browser renders (the
 * compiled HTML files and their preview). Text our editor wrote is already canonical and comes
 * back unchanged; anything else (a backup from elsewhere may carry scripts, handlers, remote
 * images) is read into the model and written out again, which drops everything outside it.
 */
import { normalizeStoredHtml } from './read';

/** Every tag and entity of a string; anything else is text. */
const TOKEN = /<(\/?)([^\s/>]*)([^>]*)>|&(?:amp|lt|gt|nbsp);|[<>&]/g;
/** Elements the canonical serialiser writes with a closing tag. */
const PAIRED: ReadonlySet<string> = new Set([
  'p',
  'h1',
  'h2',
  'h3',
  'blockquote',
  'ul',
  'ol',
  'li',
  'strong',
  'em',
  's',
  'u',
]);
const OL_ATTRIBUTES = /^(?: start="-?\d+")?(?: type="[aAiI]")?$/;

/** The stored text with nothing outside the document model: the text itself when it is canonical already. */
export function modelHtml(html: string): string {
  return isCanonicalMarkup(html) ? html : normalizeStoredHtml(html);
}

// A plain scan decides for whole manuscripts in a few milliseconds, where reading every scene into
// the model would cost far more; it admits only model tags, properly nested, and the four entities.
// Unlike the editor's stand-in check it also wants every tag closed: compiled scenes stand one after
// another, and an element left open would run on into the next.
function isCanonicalMarkup(html: string): boolean {
  const open: string[] = [];
  TOKEN.lastIndex = 0;
  for (let match = TOKEN.exec(html); match; match = TOKEN.exec(html)) {
    const [token, slash, name, attributes] = match;
    if (token[0] === '&') {
      if (token.length === 1) return false;
      continue;
    }
    if (name === undefined) return false; // a bare "<" or ">"
    if (slash) {
      if (attributes !== '' || open.pop() !== name) return false;
    } else if (name === 'br' || name === 'hr') {
      if (attributes !== '') return false;
    } else {
      if (!PAIRED.has(name)) return false;
      if (attributes !== '' && !(name === 'ol' && OL_ATTRIBUTES.test(attributes))) return false;
      open.push(name);
    }
  }
  return open.length === 0;
}
