/** The project's records: meta, nodes, labels, statuses, targets, compile settings, snapshots. */
import type { Dict } from './dict';

/** A node id: an opaque string. */
export type NodeId = string;

/** Stands for the top level in tree operations; never a node id and never written. */
export const ROOT = 'ROOT';
export type Root = typeof ROOT;

/** The kinds of Binder item. */
export type NodeType = 'draft' | 'research' | 'trash' | 'folder' | 'text';

/** One item of the Binder tree. */
export interface BinderNode {
  id: NodeId;
  type: NodeType;
  title: string;
  synopsis: string;
  notes: string;
  label: string | null;
  status: string | null;
  keywords: string[];
  include: boolean;
  children: NodeId[];
  words: number;
  target: number;
  created: number;
  modified: number;
  /** Present only on a node moved to the Trash: its former parent, null for the top level. */
  trashedFrom?: NodeId | null;
}

/** A label with its colour ("#" and six lower-case hex digits). */
export interface LabelEntry {
  id: string;
  name: string;
  color: string;
}

/** A status. */
export interface StatusEntry {
  id: string;
  name: string;
}

/** Word targets; 0 means none, `deadline` is "" or YYYY-MM-DD. */
export interface ProjectTargets {
  draft: number;
  session: number;
  deadline: string;
}

/** The output format of compile. */
export type CompileFormat = 'manuscript' | 'reader' | 'markdown' | 'plain';

/** Compile options. */
export interface CompileSettings {
  format: CompileFormat;
  titlePage: boolean;
  chapterTitles: boolean;
  sceneSep: string;
}

/** Today's writing-session baseline: the UTC date and the manuscript words when it began. */
export interface SessionBaseline {
  date: string;
  start: number;
}

/** The tree and every project-wide setting. */
export interface ProjectMeta {
  version: number;
  title: string;
  author: string;
  created: number;
  nodes: Dict<BinderNode>;
  top: NodeId[];
  draftId: NodeId;
  researchId: NodeId;
  trashId: NodeId;
  labels: LabelEntry[];
  statuses: StatusEntry[];
  targets: ProjectTargets;
  compile: CompileSettings;
  session?: SessionBaseline;
  ui?: { selected: NodeId | null };
}

/** One saved copy of a document's text. */
export interface SnapshotEntry {
  at: number;
  title: string;
  html: string;
}

/** A document's text as stored in its file. */
export interface DocumentRecord {
  html: string;
}

/** A document's snapshot list as stored in its file, newest first. */
export interface SnapshotListRecord {
  list: SnapshotEntry[];
}

/** A whole project: meta, texts by node id and snapshot lists by node id. */
export interface Project {
  meta: ProjectMeta;
  contents: Dict<string>;
  snaps: Dict<SnapshotEntry[]>;
}

/** A new node id: 10 hex digits of a random UUID, or base-36 digits where no UUID source exists. */
export function newId(): NodeId {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID().replace(/-/g, '').slice(0, 10);
  return Math.random().toString(36).slice(2, 12);
}

/** A node with every default, `created`/`modified` now, and then the overrides laid over it. */
export function newNode(type: NodeType, title = '', overrides: Partial<BinderNode> = {}): BinderNode {
  const now = Date.now();
  return {
    id: newId(),
    type,
    title,
    synopsis: '',
    notes: '',
    label: null,
    status: null,
    keywords: [],
    include: true,
    children: [],
    words: 0,
    target: 0,
    created: now,
    modified: now,
    ...overrides,
  };
}

/** A fresh copy of the default labels. */
export function defaultLabels(): LabelEntry[] {
  return [
    { id: 'l1', name: 'Concept', color: '#7a8fb0' },
    { id: 'l2', name: 'Chapter', color: '#4f7cac' },
    { id: 'l3', name: 'Scene', color: '#5d9a83' },
    { id: 'l4', name: 'Idea', color: '#c49a3a' },
    { id: 'l5', name: 'Notes', color: '#a26a8f' },
  ];
}

/** The project label a label id names, or null (an id the project does not hold shows no label). */
export function labelOf(labels: readonly LabelEntry[] | undefined, id: string | null): LabelEntry | null {
  if (id === null || !labels) return null;
  return labels.find((label) => label.id === id) ?? null;
}

/** The project status a status id names, or null (an id the project does not hold shows no status). */
export function statusOf(statuses: readonly StatusEntry[] | undefined, id: string | null): StatusEntry | null {
  if (id === null || !statuses) return null;
  return statuses.find((status) => status.id === id) ?? null;
}

/** A fresh copy of the default statuses. */
export function defaultStatuses(): StatusEntry[] {
  return [
    { id: 's1', name: 'To Do' },
    { id: 's2', name: 'First Draft' },
    { id: 's3', name: 'Revised Draft' },
    { id: 's4', name: 'Final Draft' },
    { id: 's5', name: 'Done' },
  ];
}

/** The targets of a new project. */
export function defaultTargets(): ProjectTargets {
  return { draft: 80000, session: 1000, deadline: '' };
}

/** The compile settings of a new project. */
export function defaultCompile(): CompileSettings {
  return { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' };
}

/** The id of a label added now: "l" and the time in base 36. */
export function newLabelId(now = Date.now()): string {
  return 'l' + now.toString(36);
}
