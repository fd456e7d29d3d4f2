/** Typed wrappers of the host's file service. Loaded on demand by the project store. */
import { invoke } from './core';

/** The per-user folders a path may be relative to; only the application-data folder is used. */
export const BaseDirectory = { AppData: 14 } as const;
export type BaseDirectory = (typeof BaseDirectory)[keyof typeof BaseDirectory];

export interface PathOptions {
  baseDir?: BaseDirectory;
}

export function mkdir(path: string, options: PathOptions & { recursive?: boolean } = {}): Promise<void> {
  return invoke('plugin:fs|mkdir', { path, options });
}

export function exists(path: string, options: PathOptions = {}): Promise<boolean> {
  return invoke('plugin:fs|exists', { path, options });
}

const utf8 = new TextDecoder('utf-8', { fatal: false, ignoreBOM: false });

/** Reads a whole file as UTF-8 (a leading byte-order mark is dropped, bad bytes become U+FFFD). */
export async function readTextFile(path: string, options: PathOptions = {}): Promise<string> {
  const bytes = await invoke<ArrayBuffer | number[]>('plugin:fs|read_text_file', { path, options });
  return utf8.decode(bytes instanceof ArrayBuffer ? bytes : new Uint8Array(bytes));
}

/** Writes a whole text file as UTF-8, creating it or replacing its contents. */
export function writeTextFile(
  path: string,
  text: string,
  options: PathOptions & { append?: boolean; create?: boolean; createNew?: boolean } = {},
): Promise<void> {
  return invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
    headers: { path: encodeURIComponent(path), options: JSON.stringify(options) },
  });
}

/** Renames a file, replacing any file at the new path. */
export function rename(
  oldPath: string,
  newPath: string,
  options: { oldPathBaseDir?: BaseDirectory; newPathBaseDir?: BaseDirectory } = {},
): Promise<void> {
  return invoke('plugin:fs|rename', { oldPath, newPath, options });
}

export function remove(path: string, options: PathOptions & { recursive?: boolean } = {}): Promise<void> {
  return invoke('plugin:fs|remove', { path, options });
}
