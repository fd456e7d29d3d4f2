/**
 * A failure's text for a message. Host calls reject with a bare string, while a store's own
 * failures are `Error`s: the two helpers differ exactly in whether a bare string counts.
 */

/** The `message` field of an `Error` or error-like record, or "": a bare string carries none. */
export function messageField(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const m = (error as { message: unknown }).message;
    if (typeof m === 'string') return m;
  }
  return '';
}

/** An `Error`'s message, or a bare string itself, or "" (a record with a `message` counts as none). */
export function messageOrString(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : '';
}
