/**
 * The window-level keys the shell handles itself: Escape ends focus mode, Alt 1–3 choose a view,
 * Alt F flips focus mode. Alt keys go by physical key so they work with any layout.
 */
import { app, type ViewMode } from '../project';
import { chooseView, setFocusMode } from './actions';

const VIEW_KEYS: Readonly<Record<string, ViewMode>> = { Digit1: 'write', Digit2: 'cards', Digit3: 'outline' };

/** Handles one key press; true when it acted (its default action is then stopped). */
export function handleGlobalKey(event: KeyboardEvent): boolean {
  if (!app.ready) return false;
  const ctrl = event.ctrlKey || event.metaKey;
  let acted = true;
  if (event.key === 'Escape' && app.compose) setFocusMode(false);
  else if (event.altKey && !ctrl && Object.hasOwn(VIEW_KEYS, event.code)) chooseView(VIEW_KEYS[event.code]);
  else if (event.altKey && !ctrl && event.code === 'KeyF') setFocusMode();
  else acted = false;
  if (acted) event.preventDefault();
  return acted;
}

/** Attaches the listener to the window; returns the teardown. */
export function watchKeys(win: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => void handleGlobalKey(event);
  win.addEventListener('keydown', onKey);
  return () => win.removeEventListener('keydown', onKey);
}
