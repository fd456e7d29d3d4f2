/** The project as JSON files in the project folder, through the host's file service. */
import { define, isRecord, type Dict } from '../dict';
import { DOCS_DIR, META_PATH, SNAPS_DIR, docPath, snapPath, unreadableName } from '../paths';
import { WriteQueues } from '../queue';
import type { NodeId, Project, ProjectMeta, SnapshotEntry } from '../records';
import type { ProjectStore } from './store';

/** The host's file operations the store uses (the shape of ui/host/fs.ts). */
export type HostFs = Pick<
  typeof import('../../host/fs'),
  'mkdir' | 'exists' | 'readTextFile' | 'writeTextFile' | 'rename' | 'remove'
>;

// BaseDirectory.AppData of the host's file service; a literal so that module stays a lazy chunk.
const APP_DATA = 14 as const;
const BASE = { baseDir: APP_DATA };
const RENAME = { oldPathBaseDir: APP_DATA, newPathBaseDir: APP_DATA };

/** Creates the project folders (with missing parents) and returns the store; fails when it cannot. */
export async function openDiskStore(fs: HostFs, now: () => number = Date.now): Promise<DiskProjectStore> {
  // Both at once: each creates the shared parents, and an existing folder is no error.
  await Promise.all([fs.mkdir(DOCS_DIR, { ...BASE, recursive: true }), fs.mkdir(SNAPS_DIR, { ...BASE, recursive: true })]);
  return new DiskProjectStore(fs, now);
}

/** Files under projects/main: compact JSON, each write to `.tmp` renamed over the file. */
export class DiskProjectStore implements ProjectStore {
  readonly kind = 'disk';
  readonly #fs: HostFs;
  readonly #now: () => number;
  readonly #queues = new WriteQueues();
  // Until project.json has been read as a project, whatever stands there is kept aside (as
  // project.json.unreadable-<ms>) before the first write over it, so a damaged meta is never lost.
  #metaUnverified = true;

  constructor(fs: HostFs, now: () => number = Date.now) {
    this.#fs = fs;
    this.#now = now;
  }

  async loadProject(): Promise<Project | null> {
    const meta = await this.#read(META_PATH);
    if (!isRecord(meta) || !isRecord(meta.nodes)) return null;
    this.#metaUnverified = false;
    const ids = Object.keys(meta.nodes);
    const records = await Promise.all(ids.map((id) => Promise.all([this.#read(docPath(id)), this.#read(snapPath(id))])));
    const contents: Dict<string> = {};
    const snaps: Dict<SnapshotEntry[]> = {};
    ids.forEach((id, k) => {
      const [doc, list] = records[k];
      if (isRecord(doc)) define(contents, id, typeof doc.html === 'string' ? doc.html : '');
      if (isRecord(list) && Array.isArray(list.list) && list.list.length > 0) define(snaps, id, list.list as SnapshotEntry[]);
    });
    return { meta: meta as unknown as ProjectMeta, contents, snaps };
  }

  saveMeta(meta: ProjectMeta): Promise<void> {
    return this.#queues.enqueue(META_PATH, async () => {
      const tmp = META_PATH + '.tmp';
      await this.#fs.writeTextFile(tmp, JSON.stringify(meta), BASE);
      if (this.#metaUnverified) {
        if (await this.#fs.exists(META_PATH, BASE)) {
          await this.#fs.rename(META_PATH, unreadableName(META_PATH, this.#now()), RENAME);
        }
        this.#metaUnverified = false;
      }
      await this.#fs.rename(tmp, META_PATH, RENAME);
    });
  }

  saveContent(id: NodeId, html: string): Promise<void> {
    const path = docPath(id);
    return this.#queues.enqueue(path, () => this.#write(path, { html }));
  }

  saveSnaps(id: NodeId, list: SnapshotEntry[]): Promise<void> {
    const path = snapPath(id);
    return this.#queues.enqueue(path, () => this.#write(path, { list }));
  }

  async deleteContent(id: NodeId): Promise<void> {
    const doc = docPath(id);
    const snap = snapPath(id);
    await Promise.all([this.#queues.enqueue(doc, () => this.#remove(doc)), this.#queues.enqueue(snap, () => this.#remove(snap))]);
  }

  // Unreadable, corrupt and missing files all read as null.
  async #read(path: string): Promise<unknown> {
    // A missing file fails the read like any unreadable one: both are absent, so one request
    // per file is enough (loading sends two thousand of them at once).
    try {
      return JSON.parse(await this.#fs.readTextFile(path, BASE)) as unknown;
    } catch {
      return null;
    }
  }

  async #write(path: string, record: object): Promise<void> {
    const tmp = path + '.tmp';
    await this.#fs.writeTextFile(tmp, JSON.stringify(record), BASE);
    await this.#fs.rename(tmp, path, RENAME);
  }

  async #remove(path: string): Promise<void> {
    if (await this.#fs.exists(path, BASE)) await this.#fs.remove(path, BASE);
  }
}
