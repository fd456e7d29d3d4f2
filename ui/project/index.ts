/** The project model's public interface for views: state, queries, operations, texts and backups. */
export {
  app,
  fullSave,
  initialState,
  projectLoad,
  type AppState,
  type SaveStatus,
  type ViewMode,
} from './state.svelte';
export * from './records';
export { hasEntry, entry, withEntry, type Dict } from './dict';
export { nodeReader } from './node-copies';
export {
  nodeById,
  textOf,
  snapsOf,
  childrenOf,
  parentOf,
  isRoot,
  isContainer,
  isInTrash,
  isInDraft,
  flattenSubtree,
  pathTo,
  subtreeWords,
  draftWords,
  sessionWords,
  type FlatEntry,
} from './tree';
export * from './operations';
export {
  backendLabel,
  flushSaves,
  hasPendingWrites,
  metaForStorage,
  saveAll,
  saveNow,
  scheduleContentSave,
  scheduleMetaSave,
  scheduleSave,
  SAMPLE_NOT_SAVED,
  SAVE_FAILED,
} from './saving';
export {
  initProject,
  installProject,
  installLeaveGuard,
  ensureSession,
  replaceProject,
  startNewProject,
  keepSample,
  LOAD_FAILED,
  type ProjectRecords,
} from './lifecycle';
export { messageField, messageOrString } from './failures';
export { showToast, TOAST_MS } from './messages';
export { reloadProject, BEFORE_RELOADING } from './reload';
export { CHANGED_ELSEWHERE, DISK_FULL } from './write-errors';
export { takeSnapshot, restoreSnapshot, deleteSnapshot, SNAPSHOT_BUDGET } from './snapshots';
export { blankProject, novelProject, projectSkeleton, CHARACTER_SHEET, PLACE_SHEET } from './templates';
export { sampleProject } from './sample';
export { countWords } from './words';
export { htmlToText, htmlToMarkdown } from './convert';
export { escapeHtml, escapeText, todayStamp } from './text';
export { exportBackup, importBackup, backupFileName, NOT_A_BACKUP } from './backup';
export { openProjectStore, saveToFile, type ProjectStore, type StoreKind } from './stores/store';
