/** What the shell offers other panes: views, panes, focus mode, dialogs, messages and backups. */
import {
  app,
  backupFileName,
  exportBackup,
  importBackup,
  messageOrString,
  saveNow,
  saveToFile,
  showToast,
  type ViewMode,
} from '../project';
import { editorRegistry } from '../writing/editor/registry.svelte';
import { shell } from './shell-state.svelte';

/** Chooses the main view; in the narrow layout the Binder gives way to it. */
export function chooseView(view: ViewMode): void {
  app.view = view;
  if (shell.narrow) app.binderOpen = false;
}

/** Called after a click in the Binder selected an item: in the narrow layout the Binder closes. */
export function binderPick(): void {
  if (shell.narrow) app.binderOpen = false;
}

/** Turns focus mode on or off, or flips it. */
export function setFocusMode(on: boolean = !app.compose): void {
  app.compose = on;
}

/** "Save now" from the keyboard or the palette: the text typed within the editor's pause goes too. */
export function saveEverything(): Promise<void> {
  const editor = editorRegistry.activeEditor();
  if (editor?.savePending) editor.flush();
  return saveNow();
}

/** Exports a backup through the save dialog; says so when saved, shows the failure otherwise. */
export async function exportProjectBackup(): Promise<void> {
  shell.moreOpen = false;
  try {
    const result = await saveToFile(backupFileName(app.meta?.title), exportBackup());
    if (result === 'saved') showToast('Backup exported');
  } catch (error) {
    showToast(messageOrString(error) || 'Could not save.');
  }
}

/** Replaces the project by the backup in file; the message says how it went. */
export async function openBackupFile(file: File): Promise<void> {
  try {
    await importBackup(await file.text());
    showToast('Project opened from backup');
  } catch (error) {
    showToast(messageOrString(error) || 'Could not open that file.');
  }
}

let chooser: HTMLInputElement | null = null;

/** Registers the shell's one hidden file chooser (the main screen owns it). */
export function setFileChooser(input: HTMLInputElement | null): void {
  chooser = input;
}

/** "Open a backup…": closes the More menu and shows the file chooser. */
export function chooseBackup(): void {
  shell.moreOpen = false;
  chooser?.click();
}

/** Reads the chooser's pick, after clearing it so that the same file can be picked again. */
export function takeChosenFile(input: HTMLInputElement): File | null {
  const file = input.files?.[0] ?? null;
  input.value = '';
  return file;
}
