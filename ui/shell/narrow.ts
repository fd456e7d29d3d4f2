/** The narrow rule: at most 820 px wide, both panes hide; wider, both show, whatever was chosen. */
import { app } from '../project';
import { shell } from './shell-state.svelte';

/** The media query of the narrow layout. */
export const NARROW_QUERY = '(max-width: 820px)';

/** Puts the layout in force for a window that is (or is not) narrow. */
export function applyNarrow(narrow: boolean): void {
  shell.narrow = narrow;
  app.binderOpen = !narrow;
  app.inspectorOpen = !narrow;
}

/** Applies the rule now and whenever the width crosses the threshold; returns the teardown. */
export function watchNarrow(win: Window = window): () => void {
  const query = win.matchMedia(NARROW_QUERY);
  applyNarrow(query.matches);
  const onChange = (event: MediaQueryListEvent) => applyNarrow(event.matches);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
