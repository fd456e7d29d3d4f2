/**
 * Plain-text lines that read as a numbered list: each starts with a marker (a number, a run of
 * roman numerals, or one or two letters, then "." or ")" and whitespace) and the markers count
 * on without a gap from the first.
 */

/** A numbered list found in plain text: its numbering style, its first number and the item texts. */
export interface NumberedLines {
  type: 'a' | 'A' | 'i' | 'I' | null;
  start: number;
  items: string[];
}

const MARKED_LINE = /^[ \t]*([0-9]+|[A-Za-z]+)[.)][ \t]+(\S.*?)[ \t]*$/;
const LINE_BREAKS = /\r\n?|\n/;
const BLANK = /^[ \t]*$/;
const DIGITS = /^[0-9]+$/;
const LOWER = /^[a-z]{1,2}$/;
const UPPER = /^[A-Z]{1,2}$/;
const ROMAN = /^M{0,3}(?:CM|CD|D?C{0,3})(?:XC|XL|L?X{0,3})(?:IX|IV|V?I{0,3})$/;

const ROMAN_VALUES: Readonly<Record<string, number>> = { I: 1, V: 5, X: 10, L: 50, C: 100, D: 500, M: 1000 };

function romanValue(marker: string): number | null {
  const upper = marker.toUpperCase();
  if (!upper || !ROMAN.test(upper)) return null;
  let total = 0;
  for (let i = 0; i < upper.length; i++) {
    const v = ROMAN_VALUES[upper[i]];
    const next = ROMAN_VALUES[upper[i + 1]] ?? 0;
    total += v < next ? -v : v;
  }
  return total;
}

// a = 1 … z = 26, aa = 27 …: the way lettered lists go on past z.
function letterValue(marker: string): number {
  let total = 0;
  for (const c of marker.toLowerCase()) total = total * 26 + (c.charCodeAt(0) - 96);
  return total;
}

interface Reading {
  type: NumberedLines['type'];
  value(marker: string): number | null;
}

const READINGS: readonly Reading[] = [
  { type: null, value: (m) => (DIGITS.test(m) ? parseInt(m, 10) : null) },
  { type: 'a', value: (m) => (LOWER.test(m) ? letterValue(m) : null) },
  { type: 'A', value: (m) => (UPPER.test(m) ? letterValue(m) : null) },
  { type: 'i', value: (m) => (m === m.toLowerCase() ? romanValue(m) : null) },
  { type: 'I', value: (m) => (m === m.toUpperCase() ? romanValue(m) : null) },
];

/** The numbered list the text is, or null when any line is not one of its items. */
export function readNumberedLines(text: string): NumberedLines | null {
  const markers: string[] = [];
  const items: string[] = [];
  for (const line of text.split(LINE_BREAKS)) {
    if (BLANK.test(line)) continue;
    const m = MARKED_LINE.exec(line);
    if (!m) return null;
    markers.push(m[1]);
    items.push(m[2]);
  }
  if (markers.length === 0) return null;
  for (const reading of READINGS) {
    const first = reading.value(markers[0]);
    if (first === null || !Number.isSafeInteger(first)) continue;
    if (markers.every((m, i) => reading.value(m) === first + i)) return { type: reading.type, start: first, items };
  }
  return null;
}
