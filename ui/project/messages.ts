/** The one-line message: shown through `app.toast` and cleared after a while. */
import { app } from './state.svelte';

/** How long a message stays, in milliseconds. */
export const TOAST_MS = 2600;

let timer: ReturnType<typeof setTimeout> | null = null;

/** Shows text as the message for TOAST_MS; a message set meanwhile replaces it and starts over. */
export function showToast(text: string): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  app.toast = text;
  if (text === '') return;
  timer = setTimeout(() => {
    timer = null;
    app.toast = '';
  }, TOAST_MS);
}
