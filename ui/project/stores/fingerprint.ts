/**
 * A short stand-in for a file's text, for telling whether the file has changed since this window
 * read or wrote it without keeping the text itself: with a large project that text was a second
 * copy of every document in memory. Equal texts give equal fingerprints; two different texts give
 * the same one with a chance of about 2^-64 (the length, then two 32-bit multiply-xor lanes over
 * the UTF-16 code units, each mixed with the other at the end).
 */
export function fingerprint(text: string): string {
  let a = 0xdeadbeef;
  let b = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 2654435761);
    b = Math.imul(b ^ c, 1597334677);
  }
  a = Math.imul(a ^ (a >>> 16), 2246822507) ^ Math.imul(b ^ (b >>> 13), 3266489909);
  b = Math.imul(b ^ (b >>> 16), 2246822507) ^ Math.imul(a ^ (a >>> 13), 3266489909);
  return `${text.length}:${(a >>> 0).toString(36)}:${(b >>> 0).toString(36)}`;
}
