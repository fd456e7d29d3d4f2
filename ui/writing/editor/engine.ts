/** The editing engine as the page loads it: its own chunk, see `load.ts`. */
export { DocumentEditor, editorOn } from './DocumentEditor';
export { normalizeStoredHtml } from '../read';
