/** Page-side client of the host bridge: waits for the bridge object and sends requests through it. */

/** The object the host places in every page before the page's own scripts. */
export interface HostBridge {
  invoke(command: string, payload?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  transformCallback(fn: (value: unknown) => void, once?: boolean): number;
  runCallback(id: number, value: unknown): void;
  unregisterCallback(id: number): void;
  readonly metadata: { currentWindow: { label: string }; currentWebview: { label: string } };
  readonly os: string;
}

import './detect';

const POLL_MS = 50;

let waiting: Promise<HostBridge> | null = null;

function bridge(): Promise<HostBridge> {
  const present = window.__larkpage;
  if (present) return Promise.resolve(present);
  // Requests made before the bridge exists queue behind one poll, so they go out in order.
  waiting ??= new Promise((resolve) => {
    const look = () => {
      const b = window.__larkpage;
      if (b) resolve(b);
      else setTimeout(look, POLL_MS);
    };
    setTimeout(look, POLL_MS);
  });
  return waiting;
}

/** Sends one request to the host; rejects with the host's error text. */
export async function invoke<T>(
  command: string,
  payload?: unknown,
  options?: { headers?: Record<string, string> },
): Promise<T> {
  const b = await bridge();
  return (await b.invoke(command, payload, options)) as T;
}
