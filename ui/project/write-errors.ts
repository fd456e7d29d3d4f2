/** Failed writes that deserve their own words in the save status, told apart by the host's error text. */
import { messageOrString } from './failures';

/** What the save status says when a write failed because the disk (or the user's quota) is full. */
export const DISK_FULL = 'Could not save: the disk is full. Free some space, then choose “Try again”.';

// The operating system's texts for ENOSPC and EDQUOT, which the host's file service passes on.
const NO_SPACE = /No space left on device|Disk quota exceeded/i;

/** True when error (the host's bare text, or an error carrying it) says that no space was left. */
export function isDiskFull(error: unknown): boolean {
  return NO_SPACE.test(messageOrString(error));
}

/** What the save status says when another window has changed the project's files since this one read them. */
export const CHANGED_ELSEWHERE =
  'This project was changed in another window, so this window stopped saving. Reload it to go on; the text typed here is kept as a snapshot.';

/** A write refused because its file is no longer the version this window last read or wrote. */
export class ChangedElsewhereError extends Error {
  constructor() {
    super(CHANGED_ELSEWHERE);
    this.name = 'ChangedElsewhereError';
  }
}
