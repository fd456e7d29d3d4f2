/**
 * The parts of the interface that the main screen's first frame does not draw, each in a chunk of
 * its own: fetched when first shown, or warmed before that once the editing engine is in.
 */

/** A chunk's module: the module itself once loaded (so an {#await} shows it at once), else the promise of it. */
export type Part<T> = () => T | Promise<T>;

const parts: Part<unknown>[] = [];

/** A part loaded by load on first use and then held; a failed load is tried again on the next use. */
export function part<T>(load: () => Promise<T>): Part<T> {
  let loaded: T | null = null;
  let pending: Promise<T> | null = null;
  const get = (): T | Promise<T> =>
    loaded ??
    (pending ??= load().then(
      (module) => (loaded = module),
      (error: unknown) => {
        pending = null;
        throw error;
      },
    ));
  parts.push(get);
  return get;
}

export const cardsView = part(() => import('../views/cards/CardsView.svelte'));
export const outlineView = part(() => import('../views/outline/OutlineView.svelte'));
export const palette = part(async () => {
  const [view, list] = await Promise.all([import('./Palette.svelte'), import('./palette')]);
  return { Palette: view.default, paletteCommands: list.paletteCommands };
});
export const moreMenu = part(() => import('./MoreMenu.svelte'));
export const rowMenu = part(() => import('./binder/RowMenu.svelte'));

/** Loads every part not yet loaded, one task each, so that none holds the page for long. */
export async function warmParts(): Promise<void> {
  for (const get of parts) {
    await new Promise((resolve) => setTimeout(resolve));
    await Promise.resolve(get()).catch(() => undefined);
  }
}
