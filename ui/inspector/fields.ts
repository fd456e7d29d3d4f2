/** The Inspector's rules for what its fields store and show, apart from the view. */
import { SHOWN_DATE } from '../intl/formats';
import { newLabelId, type LabelEntry } from '../project';

/** Colours given to added labels, by the number of labels before adding, in turn. */
export const LABEL_PALETTE: readonly string[] = [
  '#4f7cac',
  '#5d9a83',
  '#c49a3a',
  '#a26a8f',
  '#7a8fb0',
  '#b8613f',
  '#6b8e3a',
];

const DAY_MS = 86_400_000;

/** The keyword list with the typed keyword appended (trimmed), or null when it is empty or already held exactly. */
export function withKeyword(list: readonly string[], typed: string): string[] | null {
  const word = typed.trim();
  if (word === '' || list.includes(word)) return null;
  return [...list, word];
}

/** A number field's value as words: 0 when empty or not a number, never below 0. */
export function wordsFrom(value: string): number {
  const n = value.trim() === '' ? NaN : Number(value);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
}

/** The share of a document target reached, in whole percent, at most 100. */
export function targetPercent(words: number, target: number): number {
  return target > 0 ? Math.min(100, Math.round((words / target) * 100)) : 0;
}

/** What a deadline asks: words still to go, the days left (at least 1) and the words needed a day. */
export interface DeadlinePlan {
  left: number;
  days: number;
  daily: number;
}

/** The plan for a deadline (YYYY-MM-DD, midnight UTC) at time now; null without a readable deadline. */
export function deadlinePlan(target: number, written: number, deadline: string, now: number): DeadlinePlan | null {
  const at = /^\d{4}-\d{2}-\d{2}$/.test(deadline) ? Date.parse(`${deadline}T00:00:00Z`) : NaN;
  if (!Number.isFinite(at)) return null;
  const left = Math.max(0, target - written);
  const days = Math.max(1, Math.ceil((at - now) / DAY_MS));
  return { left, days, daily: Math.ceil(left / days) };
}

/** The label "Add label" appends to a list: its colour cycles through the palette by position. */
export function newLabel(labels: readonly LabelEntry[], now = Date.now()): LabelEntry {
  return { id: newLabelId(now), name: 'New label', color: LABEL_PALETTE[labels.length % LABEL_PALETTE.length] };
}

// Made once, as it is first needed: building a formatter per call costs more than a keystroke may
// (the footer's "Edited" changes with every one); made as the module loaded, it paid the locale
// tables' set-up on the main thread, which by its first use the warming worker (intl/warm.ts) has done.
let dates: Intl.DateTimeFormat | null = null;

/** A time as the Inspector shows it: abbreviated month, day, hour and two-digit minute, in the user's locale. */
export function shownDate(ms: number): string {
  dates ??= new Intl.DateTimeFormat(undefined, SHOWN_DATE);
  return dates.format(ms);
}
