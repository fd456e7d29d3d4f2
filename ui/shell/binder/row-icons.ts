/** The icons drawn in Binder rows, shared as one sprite. */

/** Every icon a row may show. */
export const ROW_ICONS = [
  'draft',
  'research',
  'trash',
  'folder',
  'folder-open',
  'text',
  'stack',
  'chevron',
  'more',
] as const;

/** The name of a row icon. */
export type RowIconName = (typeof ROW_ICONS)[number];

/** The element id of a row icon's symbol. */
export function rowIconId(name: RowIconName): string {
  return `binder-icon-${name}`;
}
