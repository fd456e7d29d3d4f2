/** Whether the page runs in the desktop host. Kept apart from the bridge client so the main
 * script can ask without loading it. */
import type { HostBridge } from './core';

declare global {
  interface Window {
    __larkpage?: HostBridge;
  }
}

/** True when the page runs inside the desktop host (the bridge object was placed before it). */
export function inHost(): boolean {
  return typeof window !== 'undefined' && window.__larkpage !== undefined;
}
