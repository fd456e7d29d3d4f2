/**
 * The stored text shown in place of an editor that is not built yet. A stored string in the
 * canonical form (what the editor writes) is shown as it is; anything else is first read and
 * written back by the stored format's rules, so foreign markup never reaches the page.
 */
/** The stored format's reader, from the editing engine's chunk. */
export type Normalizer = (html: string) => string;

/** Any tag other than the stored model's own, or any attribute but `start` and `type` on `ol`. */
const FOREIGN_MARKUP =
  /<(?!\/?(?:p|h[123]|blockquote|ul|li|hr|br|strong|em|s|u)>|\/ol>|ol(?: start="-?\d+")?(?: type="[aAiI]")?>)/;
/** A character reference other than the four the serialiser writes. */
const FOREIGN_REFERENCE = /&(?!(?:amp|lt|gt|nbsp);)/;

/** Whether a stored string can go onto the page as it is. */
export function isPlainStored(html: string): boolean {
  return !FOREIGN_MARKUP.test(html) && !FOREIGN_REFERENCE.test(html);
}

/**
 * How much of a stored string a stand-in draws. Its editor follows a frame later and lays out the
 * whole text again; for a text far longer than a scene (a pasted book as one paragraph), drawing
 * all of it twice cost as much as the editor itself.
 */
export const STAND_IN_LIMIT = 200_000;

/** The stored string cut to at most `limit` characters, never inside a tag or a character reference. */
export function standInPart(stored: string, limit = STAND_IN_LIMIT): string {
  if (stored.length <= limit) return stored;
  let end = limit;
  const tag = stored.lastIndexOf('<', end - 1);
  if (tag > stored.lastIndexOf('>', end - 1)) end = tag;
  const reference = stored.lastIndexOf('&', end - 1);
  if (reference > stored.lastIndexOf(';', end - 1)) end = reference;
  // Elements left open are closed by the page's parser.
  return stored.slice(0, end);
}

/**
 * HTML that draws the stored text the way its editor will (a long one only in part), or null when
 * the text is foreign and the reader that would make it safe is not loaded yet.
 */
export function standInHtml(stored: string, normalize: Normalizer | undefined): string | null {
  const part = standInPart(stored);
  if (isPlainStored(part)) return part;
  return normalize ? normalize(part) : null;
}
