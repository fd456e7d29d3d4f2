/** Word counting over stored HTML, in one pass over the characters without building strings. */
import { IGNORED_ELEMENTS } from './elements';

// One class per UTF-16 code unit, filled lazily beyond ASCII (UNKNOWN = not classified yet). A word
// starts with a letter or digit and goes on through letters, digits, the apostrophe, the right
// single quotation mark, the hyphen-minus and combining marks.
const SEP = 1;
const START = 2;
const CONT = 3;
const TAG = 4; // "<"
const REF = 5; // "&"
const SURROGATE = 6;
const UNKNOWN = 7;

const LETTER_OR_DIGIT = /^[\p{L}\p{N}]$/u;
// Combining marks and the zero-width joiners belong to the letter before them: without them a
// decomposed "é" or most words of Indic scripts would split into several words.
const JOINING = /^[\p{M}\u200c\u200d]$/u;

const classes = new Uint8Array(65536);
classes.fill(UNKNOWN);
classes.fill(SEP, 0, 128);
classes.fill(START, 48, 58);
classes.fill(START, 65, 91);
classes.fill(START, 97, 123);
classes[39] = CONT; // '
classes[45] = CONT; // -
classes[0x2019] = CONT; // ’
classes[60] = TAG;
classes[38] = REF;
classes.fill(SURROGATE, 0xd800, 0xdc00);

// What a plain character (SEP, START or CONT) does, by (in a word before it ? 4 : 0) + its class:
// bit 0 is "in a word after it", bit 1 "a word starts here". A table step, not branches on state.
const STEP = new Uint8Array([0, 0, 3, 0, 0, 0, 1, 1]);

function classify(text: string): number {
  if (LETTER_OR_DIGIT.test(text)) return START;
  if (JOINING.test(text)) return CONT;
  return SEP;
}

// The first letters (lower case) of the ignored elements' names: only tags that start so are looked up.
const IGNORED_FIRST = new Set([...IGNORED_ELEMENTS].map((name) => name.charCodeAt(0)));
const TAG_NAME = /[A-Za-z][^\s/>]*/y;

/** Where counting goes on after the start tag at i ending at close: past the end tag of an ignored element, else after the tag. */
function afterTag(html: string, i: number, close: number): number {
  if (!IGNORED_FIRST.has(html.charCodeAt(i + 1) | 32)) return close + 1;
  TAG_NAME.lastIndex = i + 1;
  const name = TAG_NAME.exec(html)?.[0].toLowerCase();
  if (name === undefined || !IGNORED_ELEMENTS.has(name)) return close + 1;
  const end = html.toLowerCase().indexOf('</' + name, close + 1);
  if (end === -1) return html.length;
  const after = html.indexOf('>', end);
  return after === -1 ? html.length : after + 1;
}

function isRefChar(c: number): boolean {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 35;
}

/**
 * The number of words in stored HTML. Every tag separates words, and the content of the elements
 * the editor ignores (scripts, styles and the like) is not counted; `&nbsp;` is a space; any other
 * character reference counts as one letter (so `&amp;` alone is a word and `caf&eacute;` stays
 * one). Never fails: anything but a non-empty string counts 0.
 */
export function countWords(html: string | null | undefined): number {
  if (typeof html !== 'string' || html.length === 0) return 0;
  const n = html.length;
  let count = 0;
  let inWord = 0;
  let closing = 0; // the next ">" at or after the scan, -1 when there is none
  let i = 0;
  while (i < n) {
    const c = html.charCodeAt(i);
    let kind = classes[c];
    if (kind < TAG) {
      const step = STEP[(inWord << 2) | kind];
      count += step >> 1;
      inWord = step & 1;
      i++;
      continue;
    }
    if (kind === TAG) {
      // "<", one or more characters other than ">", then ">": a tag, read as a space.
      if (closing !== -1 && closing <= i) closing = html.indexOf('>', i + 1);
      i = closing > i + 1 ? afterTag(html, i, closing) : i + 1;
      inWord = 0;
      continue;
    }
    if (kind === REF) {
      let j = i + 1;
      while (j < n && isRefChar(html.charCodeAt(j))) j++;
      if (j > i + 1 && j < n && html.charCodeAt(j) === 59) {
        if (j - i === 5 && html.startsWith('&nbsp;', i)) {
          inWord = 0;
        } else {
          count += 1 - inWord;
          inWord = 1;
        }
        i = j + 1;
      } else {
        inWord = 0;
        i++;
      }
      continue;
    }
    if (kind === SURROGATE) {
      const d = i + 1 < n ? html.charCodeAt(i + 1) : 0;
      if (d >= 0xdc00 && d <= 0xdfff) {
        kind = classify(html.slice(i, i + 2));
        i += 2;
      } else {
        kind = SEP;
        i++;
      }
      if (kind === START) {
        count += 1 - inWord;
        inWord = 1;
      } else if (kind === SEP) {
        inWord = 0;
      }
      continue;
    }
    // Not classified yet: classify once and read the character again.
    classes[c] = classify(String.fromCharCode(c));
  }
  return count;
}
