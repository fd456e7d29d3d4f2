// @ts-check
// Placed by the host in every page before the page's own scripts; not subject to the page's policy.
// It defines the message channel `ipc` and the bridge object `__larkpage`. The host fills in the
// three quoted placeholders below.

/** @typedef {import('./core').HostBridge} HostBridge */
/** @typedef {{ headers?: Record<string, string> }} InvokeOptions */
/**
 * What this script finds and leaves on the window: WebKit's message handlers (absent in other
 * engines), the user-agent data of Chromium, and the two objects it defines.
 * @typedef {Window & {
 *   webkit?: { messageHandlers?: Record<string, { postMessage(text: string): void } | undefined> },
 *   ipc: { postMessage(text: unknown): void },
 * }} BridgeWindow
 */

(() => {
  'use strict';
  // The host fills in these placeholders with their double quotes, byte for byte.
  // prettier-ignore
  const KEY = "__LARKPAGE_KEY__", ENDPOINT = "__LARKPAGE_ENDPOINT__", OS = "__LARKPAGE_OS__";
  const CHANNEL = 'larkpage';

  const page = /** @type {BridgeWindow} */ (/** @type {unknown} */ (window));
  const freeze = Object.freeze;
  /** @type {(name: string, value: object) => void} */
  const define = (name, value) => {
    Object.defineProperty(window, name, { value: freeze(value), writable: false, configurable: false });
  };

  define('ipc', {
    /** @param {unknown} text */
    postMessage(text) {
      const handler = page.webkit && page.webkit.messageHandlers && page.webkit.messageHandlers[CHANNEL];
      if (!handler) throw new Error('the message channel is not available');
      handler.postMessage(String(text));
    },
  });

  /** @type {Map<number, (value: unknown) => void>} */
  const callbacks = new Map();

  function randomId() {
    const word = new Uint32Array(1);
    do crypto.getRandomValues(word);
    while (callbacks.has(word[0]));
    return word[0];
  }

  /** @type {HostBridge['transformCallback']} */
  function transformCallback(fn, once = false) {
    const id = randomId();
    callbacks.set(id, (value) => {
      if (once) callbacks.delete(id);
      if (fn) fn(value);
    });
    return id;
  }

  /** @type {HostBridge['unregisterCallback']} */
  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  /** @type {HostBridge['runCallback']} */
  function runCallback(id, value) {
    const fn = callbacks.get(id);
    if (fn) fn(value);
    else console.warn(`[larkpage] no callback ${id}: the page was reloaded while a request was in flight`);
  }

  // After one refused POST the page uses the message channel for the rest of its life.
  let postFailed = false;

  // Chromium (the browser tests) refuses fetches beyond about 1,500 in flight, and a refusal would
  // switch the page to the message channel for good; so requests beyond this many wait their turn,
  // in order. WebKit has no such limit and answers a project's 2,000 reads fastest all at once.
  const MAX_IN_FLIGHT = /** @type {Navigator & { userAgentData?: unknown }} */ (navigator).userAgentData ? 256 : 8192;
  let inFlight = 0;
  /** @type {((value: void) => void)[]} */
  const waiting = [];
  const acquire = () =>
    inFlight < MAX_IN_FLIGHT ? (inFlight++, Promise.resolve()) : new Promise((r) => waiting.push(r));
  const release = () => {
    const next = waiting.shift();
    if (next) next();
    else inFlight--;
  };

  /** @param {Response} response */
  async function readValue(response) {
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
    if (type === 'application/json') return response.json();
    if (type === 'text/plain') return response.text();
    return response.arrayBuffer();
  }

  /**
   * @param {string} cmd
   * @param {number} callback
   * @param {number} error
   * @param {unknown} payload
   * @param {InvokeOptions} options
   */
  function sendOverChannel(cmd, callback, error, payload, options) {
    const body =
      payload instanceof Uint8Array || payload instanceof ArrayBuffer
        ? Array.from(payload instanceof ArrayBuffer ? new Uint8Array(payload) : payload)
        : payload;
    page.ipc.postMessage(JSON.stringify({ cmd, callback, error, payload: body, options, key: KEY }));
  }

  /**
   * @param {string} cmd
   * @param {number} callback
   * @param {number} error
   * @param {unknown} payload
   * @param {InvokeOptions} options
   */
  async function send(cmd, callback, error, payload, options) {
    if (!postFailed) {
      const raw = payload instanceof Uint8Array || payload instanceof ArrayBuffer;
      const headers = {
        'Content-Type': raw ? 'application/octet-stream' : 'application/json',
        'Larkpage-Invoke-Key': KEY,
        'Larkpage-Callback': String(callback),
        'Larkpage-Error': String(error),
        ...((options && options.headers) || {}),
      };
      let response;
      await acquire();
      try {
        if (!postFailed) {
          response = await fetch(ENDPOINT + encodeURIComponent(cmd), {
            method: 'POST',
            body: raw
              ? /** @type {BodyInit} */ (/** @type {unknown} */ (payload))
              : JSON.stringify(payload === undefined ? {} : payload),
            headers,
          });
        }
      } catch (e) {
        if (!postFailed) console.warn('[larkpage] the request transport failed; using the message channel', e);
        postFailed = true;
      } finally {
        release();
      }
      if (response) {
        const status = response.headers.get('Larkpage-Status');
        const value = await readValue(response);
        runCallback(status === 'ok' ? callback : error, value);
        return;
      }
    }
    sendOverChannel(cmd, callback, error, payload, options);
  }

  /** @type {(cmd: string, payload?: unknown, options?: InvokeOptions) => Promise<unknown>} */
  function invoke(cmd, payload = {}, options = {}) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((value) => {
        resolve(value);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((value) => {
        reject(value);
        unregisterCallback(callback);
      }, true);
      send(cmd, callback, error, payload, options).catch((e) => runCallback(error, String(e)));
    });
  }

  define('__larkpage', {
    invoke,
    transformCallback,
    runCallback,
    unregisterCallback,
    os: OS,
    metadata: freeze({ currentWindow: freeze({ label: 'main' }), currentWebview: freeze({ label: 'main' }) }),
  });
})();
