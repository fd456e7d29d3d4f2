// Test page: the stored format and its conformance table, run by the browser's own HTML parser.
import { formatCases } from '../../../ui/writing/format.cases';
import { normalizeStoredHtml } from '../../../ui/writing/read';

declare global {
  interface Window {
    formatResults: () => { name: string; got: string; want: string }[];
    normalize: (html: string) => string;
  }
}

window.normalize = normalizeStoredHtml;
window.formatResults = () =>
  formatCases.flatMap((c) => [
    { name: `${c.group}: ${c.name}`, got: normalizeStoredHtml(c.stored), want: c.canonical },
    { name: `${c.group}: ${c.name} (read back)`, got: normalizeStoredHtml(c.canonical), want: c.reread },
  ]);
