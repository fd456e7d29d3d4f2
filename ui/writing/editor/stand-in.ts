/**
 * The stored text shown in place of an editor that is not built yet. A stored string in the
 * canonical form (what the editor writes) is shown as it is; anything else is first read and
 * written back by the stored format's rules, so foreign markup never reaches the page.
 */
import { normalizeStoredHtml } from '../read';

/** Any tag other than the stored model's own, or any attribute but `start` and `type` on `ol`. */
const FOREIGN_MARKUP = /<(?!\/?(?:p|h[123]|blockquote|ul|li|hr|br|strong|em|s|u)>|\/ol>|ol(?: start="-?\d+")?(?: type="[aAiI]")?>)/;
/** A character reference other than the four the serialiser writes. */
const FOREIGN_REFERENCE = /&(?!(?:amp|lt|gt|nbsp);)/;

/** Whether a stored string can go onto the page as it is. */
export function isPlainStored(html: string): boolean {
  return !FOREIGN_MARKUP.test(html) && !FOREIGN_REFERENCE.test(html);
}

/** HTML that draws the stored text the way its editor will. */
export function standInHtml(stored: string): string {
  return isPlainStored(stored) ? stored : normalizeStoredHtml(stored);
}
