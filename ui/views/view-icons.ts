/** The icons drawn on cards and outline rows, shared as one sprite per view. */

/** Every icon a card or row may show. */
export const VIEW_ICONS = ['folder', 'stack', 'text', 'left', 'right', 'write'] as const;

/** The name of a card or row icon. */
export type ViewIconName = (typeof VIEW_ICONS)[number];

/** The element id of an icon's symbol. */
export function viewIconId(name: ViewIconName): string {
  return `view-icon-${name}`;
}
