/** The names an editor's text area and its stand-in share, kept apart from the editing engine. */

/** The hint shown in an empty document unless another is given. */
export const DEFAULT_PLACEHOLDER = 'Start writing…';
/** The text area's accessible name unless another is given. */
export const DEFAULT_LABEL = 'Document text';
/** Class of the text area; the page look hangs on it. */
export const TEXT_CLASS = 'lp-text';
