/** Small text helpers shared by compile and the session baseline. */

/** Escapes "&", "<", ">" and '"' for HTML output; the single quote stays. Absent values give "". */
export function escapeHtml(value: unknown): string {
  return String(value ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/**
 * A run of text as the stored form writes it: "&", "<", ">" and no-break spaces as references.
 * Saving escapes every run after each typing pause, and most runs of prose need nothing: plain
 * searches decide that faster than a regular expression.
 */
export function escapeText(text: string): string {
  const amp = text.includes('&');
  const lt = text.includes('<');
  const gt = text.includes('>');
  const nbsp = text.includes('\u00a0');
  if (!(amp || lt || gt || nbsp)) return text;
  let out = text;
  if (amp) out = out.replaceAll('&', '&amp;');
  if (lt) out = out.replaceAll('<', '&lt;');
  if (gt) out = out.replaceAll('>', '&gt;');
  if (nbsp) out = out.replaceAll('\u00a0', '&nbsp;');
  return out;
}

/** Today's date in UTC as YYYY-MM-DD. */
export function todayStamp(now: Date = new Date()): string {
  const y = String(now.getUTCFullYear()).padStart(4, '0');
  const m = String(now.getUTCMonth() + 1).padStart(2, '0');
  const d = String(now.getUTCDate()).padStart(2, '0');
  return `${y}-${m}-${d}`;
}
