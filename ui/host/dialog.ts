/** Typed wrapper of the host's save dialog. Loaded on demand by the export operations. */
import { invoke } from './core';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
  canCreateDirectories?: boolean;
}

/** Shows the save dialog; the chosen absolute path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('plugin:dialog|save', { options });
}
