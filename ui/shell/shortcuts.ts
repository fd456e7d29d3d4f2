/**
 * The window-level keys of the shell: Ctrl K flips the palette and Ctrl S saves (by the character
 * the key produces, so they follow the layout); Escape ends focus mode; Alt 1–3 choose a view,
 * Alt N adds a document and Alt F flips focus mode (by physical key, so they work with any layout).
 * Meta counts as Ctrl. Nothing acts before the project has loaded.
 */
import { addNode, app, type ViewMode } from '../project';
import { chooseView, saveEverything, setFocusMode } from './actions';

const VIEW_KEYS: Readonly<Record<string, ViewMode>> = { Digit1: 'write', Digit2: 'cards', Digit3: 'outline' };

/** Handles one key press; true when it acted (its default action is then stopped). */
export function handleGlobalKey(event: KeyboardEvent): boolean {
  if (!app.ready) return false;
  const ctrl = event.ctrlKey || event.metaKey;
  const alt = event.altKey && !ctrl;
  const key = event.key.toLowerCase();
  let acted = true;
  if (ctrl && key === 'k') app.paletteOpen = !app.paletteOpen;
  else if (ctrl && key === 's') void saveEverything();
  else if (event.key === 'Escape' && app.compose) setFocusMode(false);
  else if (alt && Object.hasOwn(VIEW_KEYS, event.code)) chooseView(VIEW_KEYS[event.code]);
  else if (alt && event.code === 'KeyN') newDocument();
  else if (alt && event.code === 'KeyF') setFocusMode();
  else acted = false;
  if (acted) event.preventDefault();
  return acted;
}

/** Marks a field whose edit is committed when it loses the focus (a Binder row's name field). */
const COMMITS_ON_BLUR = 'data-commits-on-blur';

/**
 * Alt N: a new document, which takes the selection and the Binder's name field. A field that
 * commits on losing the focus gives it up first, so its edit is kept as a click on the Binder's
 * "Document" button would keep it, rather than lost to the new row.
 */
function newDocument(): void {
  const focused = globalThis.document?.activeElement as HTMLElement | null | undefined;
  if (focused?.hasAttribute(COMMITS_ON_BLUR)) focused.blur();
  addNode('text');
}

/** Attaches the listener to the window; returns the teardown. */
export function watchKeys(win: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => void handleGlobalKey(event);
  win.addEventListener('keydown', onKey);
  return () => win.removeEventListener('keydown', onKey);
}
