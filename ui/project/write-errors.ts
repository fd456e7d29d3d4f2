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
