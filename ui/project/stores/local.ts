/** The project in the web view's key-value storage, used when the project folder cannot be opened. */
import { define, entry, isRecord, type Dict } from '../dict';
import { META_KEY_LOCAL, docKey, snapKey, unreadableName } from '../paths';
import type { NodeId, Project, ProjectMeta, SnapshotEntry } from '../records';
import { completeMeta } from '../complete';
import { recordSnaps, recordText } from './read-records';
import type { KeptRecord, LoadedProject, ProjectStore } from './store';

/** The part of the web view's Storage the store uses. */
export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The message of every failed write to browser storage. */
export const STORAGE_FULL = 'Browser storage is full or blocked.';

/** Records under `vazad:` keys, each the compact JSON of the record. */
export class LocalProjectStore implements ProjectStore {
  readonly kind = 'local';
  readonly #storage: () => KeyValueStorage;
  readonly #now: () => number;
  // As in the disk store: a stored meta that could not be read, or had to be mended, is kept aside
  // before it is replaced (under this name; null: named when it is kept).
  #metaUnverified = true;
  #metaKeptAs: string | null = null;
  // Texts and lists that could not be read, with the key each is copied to before it is replaced.
  readonly #unread = new Map<string, string>();
  // A stored meta was there but held no project: its texts and lists are unknown to this window.
  #metaWasUnreadable = false;

  /** storage is asked for at each use, since merely reaching it may throw when it is blocked. */
  constructor(storage: () => KeyValueStorage, now: () => number = Date.now) {
    this.#storage = storage;
    this.#now = now;
  }

  get projectUnreadable(): boolean {
    return this.#metaWasUnreadable;
  }

  async loadProject(): Promise<LoadedProject | null> {
    const meta = this.#read(META_KEY_LOCAL);
    this.#metaWasUnreadable = !isRecord(meta) || !isRecord(meta.nodes) ? this.#raw(META_KEY_LOCAL) !== null : false;
    if (!isRecord(meta)) return null;
    const contents: Dict<string> = {};
    const snaps: Dict<SnapshotEntry[]> = {};
    if (!isRecord(meta.nodes)) return { meta: meta as unknown as ProjectMeta, contents, snaps };
    const mended = completeMeta(meta as unknown as ProjectMeta);
    this.#metaUnverified = mended;
    if (mended) this.#metaKeptAs = unreadableName(META_KEY_LOCAL, this.#now());
    const kept: KeptRecord[] = [];
    if (this.#metaKeptAs !== null) kept.push({ record: 'meta', id: null, keptAs: this.#metaKeptAs });
    for (const id of Object.keys(meta.nodes)) {
      const doc = this.#readRaw(docKey(id));
      const html = doc === undefined ? null : recordText(doc);
      if (html !== null) define(contents, id, html);
      else if (doc !== undefined) kept.push({ record: 'text', id, keptAs: this.#keepAside(docKey(id)) });
      const list = this.#readRaw(snapKey(id));
      if (list === undefined) continue;
      const read = recordSnaps(list);
      if (read.list.length > 0) define(snaps, id, read.list);
      if (!read.whole) kept.push({ record: 'snaps', id, keptAs: this.#keepAside(snapKey(id)) });
    }
    const project: LoadedProject = { meta: meta as unknown as ProjectMeta, contents, snaps };
    if (kept.length > 0) project.kept = kept;
    return project;
  }

  async saveMeta(meta: ProjectMeta): Promise<void> {
    if (this.#metaUnverified) {
      const old = this.#raw(META_KEY_LOCAL);
      if (old !== null) this.#put(this.#metaKeptAs ?? unreadableName(META_KEY_LOCAL, this.#now()), old);
      this.#metaUnverified = false;
    }
    this.#put(META_KEY_LOCAL, JSON.stringify(meta));
  }

  async saveContent(id: NodeId, html: string): Promise<void> {
    this.#putOver(docKey(id), JSON.stringify({ html }));
  }

  async saveSnaps(id: NodeId, list: SnapshotEntry[]): Promise<void> {
    this.#putOver(snapKey(id), JSON.stringify({ list }));
  }

  async replaceAll(project: Project, removedIds: readonly NodeId[], committing: () => void): Promise<void> {
    const puts: [string, string][] = [];
    for (const id of Object.keys(project.contents))
      puts.push([docKey(id), JSON.stringify({ html: entry(project.contents, id) })]);
    for (const id of Object.keys(project.snaps))
      puts.push([snapKey(id), JSON.stringify({ list: entry(project.snaps, id) })]);
    // As in the disk store: a record of the project whose meta could not be read may hold words
    // written after the backup now replacing it, so each one it replaces is copied aside first.
    if (this.#metaWasUnreadable) {
      for (const [key] of puts) {
        if (!this.#unread.has(key) && this.#raw(key) !== null) this.#unread.set(key, unreadableName(key, this.#now()));
      }
    }
    // Every value as it stood, so that storage filling up half-way can be put back as it was.
    const before = new Map<string, string | null>();
    for (const [key] of puts) before.set(key, this.#raw(key));
    before.set(META_KEY_LOCAL, this.#raw(META_KEY_LOCAL));
    try {
      for (const [key, text] of puts) this.#putOver(key, text);
      await this.saveMeta(project.meta);
    } catch (error) {
      for (const [key, text] of [...before].reverse()) {
        try {
          if (text === null) this.#storage().removeItem(key);
          else this.#storage().setItem(key, text);
        } catch {
          // Putting back an older value of the same key frees space; one that still fails stays new.
        }
      }
      throw error;
    }
    this.#metaWasUnreadable = false;
    committing();
    for (const id of removedIds) await this.deleteContent(id);
  }

  async deleteContent(id: NodeId): Promise<void> {
    for (const key of [docKey(id), snapKey(id)]) {
      try {
        this.#copyAside(key);
        this.#storage().removeItem(key);
      } catch {
        // A record that cannot be removed is left behind; it is never read without its node.
      }
    }
  }

  /** Copies an unreadable value to where it is kept; one that cannot be copied now is copied before it is replaced. */
  #keepAside(key: string): string {
    const name = unreadableName(key, this.#now());
    this.#unread.set(key, name);
    try {
      this.#copyAside(key);
    } catch {
      // Kept in #unread: the next write of the key copies it first or fails.
    }
    return name;
  }

  #copyAside(key: string): void {
    const name = this.#unread.get(key);
    if (name === undefined) return;
    const old = this.#raw(key);
    if (old !== null) this.#put(name, old);
    this.#unread.delete(key);
  }

  /** Writes a record over whatever stood there, an unreadable value being copied aside first. */
  #putOver(key: string, text: string): void {
    this.#copyAside(key);
    this.#put(key, text);
  }

  /** The parsed value under key; undefined when there is none, null when it is not JSON. */
  #readRaw(key: string): unknown {
    const text = this.#raw(key);
    if (text === null) return undefined;
    try {
      return JSON.parse(text) as unknown;
    } catch {
      return null;
    }
  }

  #raw(key: string): string | null {
    try {
      return this.#storage().getItem(key);
    } catch {
      return null;
    }
  }

  #read(key: string): unknown {
    const text = this.#raw(key);
    if (text === null) return null;
    try {
      return JSON.parse(text) as unknown;
    } catch {
      return null;
    }
  }

  #put(key: string, text: string): void {
    try {
      this.#storage().setItem(key, text);
    } catch {
      throw new Error(STORAGE_FULL);
    }
  }
}
