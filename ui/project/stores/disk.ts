/** The project as JSON files in the project folder, through the host's file service. */
import { completeMeta } from '../complete';
import { define, entry, isRecord, type Dict } from '../dict';
import { DOCS_DIR, META_PATH, SNAPS_DIR, docPath, snapPath, unreadableName } from '../paths';
import { inLanes, WriteQueues } from '../queue';
import type { NodeId, Project, ProjectMeta, SnapshotEntry } from '../records';
import { recordSnaps, recordText } from './read-records';
import type { KeptRecord, LoadedProject, ProjectStore } from './store';
import { fingerprint } from './fingerprint';
import { ChangedElsewhereError } from '../write-errors';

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
  await Promise.all([
    fs.mkdir(DOCS_DIR, { ...BASE, recursive: true }),
    fs.mkdir(SNAPS_DIR, { ...BASE, recursive: true }),
  ]);
  return new DiskProjectStore(fs, now);
}

/**
 * How many requests of a whole-project write are in flight at once. The host answers one at a
 * time, so a narrow window leaves it waiting on the page between requests; the bridge holds back
 * what the engine cannot take.
 */
const STAGE_WINDOW = 256;

/** What reading a file found: nothing there, a file that cannot be read as JSON, or its value. */
type FileRead = { found: 'none' } | { found: 'unreadable' } | { found: 'json'; value: unknown };

/** Files under projects/main: compact JSON, each write to `.tmp` renamed over the file. */
export class DiskProjectStore implements ProjectStore {
  readonly kind = 'disk';
  readonly #fs: HostFs;
  readonly #now: () => number;
  readonly #queues = new WriteQueues();
  // Files that could not be read, each with where it goes (null: named when it is moved). Such a
  // file is moved there before anything is written over it or removes it, so the writer's bytes
  // are never lost. project.json counts as one until it has been read as a sound project.
  readonly #unread = new Map<string, string | null>([[META_PATH, null]]);
  #batches = 0;
  // The fingerprint of the text each file held when this window last read or wrote it (null: there
  // was none). A file whose text has changed since was written by another window on the same
  // folder: it is not written over. Paths never read nor written are not checked (the files of
  // new records).
  readonly #known = new Map<string, string | null>();

  readonly #opened: number;
  #projectUnreadable = false;

  constructor(fs: HostFs, now: () => number = Date.now) {
    this.#fs = fs;
    this.#now = now;
    this.#opened = now();
  }

  get projectUnreadable(): boolean {
    return this.#projectUnreadable;
  }

  async loadProject(progress?: (done: number, total: number) => void): Promise<LoadedProject | null> {
    const read = await this.#read(META_PATH);
    const meta = read.found === 'json' ? read.value : null;
    if (!isRecord(meta) || !isRecord(meta.nodes)) {
      this.#projectUnreadable = read.found !== 'none';
      return null;
    }
    const kept: KeptRecord[] = [];
    // A meta that had to be mended is kept as it was read; the mended one is written over it later.
    if (completeMeta(meta as unknown as ProjectMeta))
      kept.push({ record: 'meta', id: null, keptAs: this.#keepLater(META_PATH) });
    else this.#unread.delete(META_PATH);
    const ids = Object.keys(meta.nodes);
    let done = 0;
    const records = await Promise.all(
      ids.map(async (id) => {
        // Most documents have a text and no snapshots: each file is asked for the way that takes one request then.
        const pair = await Promise.all([this.#read(docPath(id)), this.#read(snapPath(id), 'likely-missing')]);
        progress?.(++done, ids.length);
        return pair;
      }),
    );
    const contents: Dict<string> = {};
    const snaps: Dict<SnapshotEntry[]> = {};
    ids.forEach((id, k) => {
      const [doc, list] = records[k];
      const html = doc.found === 'json' ? recordText(doc.value) : null;
      if (html !== null) define(contents, id, html);
      else if (doc.found !== 'none') kept.push({ record: 'text', id, keptAs: this.#keepLater(docPath(id)) });
      if (list.found === 'none') return;
      const read = list.found === 'json' ? recordSnaps(list.value) : { list: [], whole: false };
      if (read.list.length > 0) define(snaps, id, read.list);
      if (!read.whole) kept.push({ record: 'snaps', id, keptAs: this.#keepLater(snapPath(id)) });
    });
    // Texts and lists are moved aside at once, so the name the writer is told is true at once; one
    // that cannot be moved now is moved before the first write to its path.
    await Promise.all(
      [...this.#unread.keys()]
        .filter((path) => path !== META_PATH)
        .map((path) => this.#queues.enqueue(path, () => this.#keepAside(path)).catch(() => undefined)),
    );
    const project: LoadedProject = { meta: meta as unknown as ProjectMeta, contents, snaps };
    if (kept.length > 0) project.kept = kept;
    return project;
  }

  saveMeta(meta: ProjectMeta): Promise<void> {
    return this.#queues.enqueue(META_PATH, () => this.#write(META_PATH, meta));
  }

  saveContent(id: NodeId, html: string): Promise<void> {
    const path = docPath(id);
    return this.#queues.enqueue(path, async () => {
      try {
        await this.#write(path, { html });
      } catch (error) {
        // Until this window reloads, the writer's text has no other place on disk: keep it beside
        // the file (one copy per window, the latest), so closing the window does not lose it.
        if (error instanceof ChangedElsewhereError) {
          await this.#fs
            .writeTextFile(`${path}.conflict-${this.#opened}`, JSON.stringify({ html }), BASE)
            .catch(() => {});
        }
        throw error;
      }
    });
  }

  saveSnaps(id: NodeId, list: SnapshotEntry[]): Promise<void> {
    const path = snapPath(id);
    return this.#queues.enqueue(path, () => this.#write(path, { list }));
  }

  async deleteContent(id: NodeId): Promise<void> {
    const doc = docPath(id);
    const snap = snapPath(id);
    await Promise.all([
      this.#queues.enqueue(doc, () => this.#remove(doc)),
      this.#queues.enqueue(snap, () => this.#remove(snap)),
    ]);
  }

  settled(): Promise<void> {
    return this.#queues.settled();
  }

  async replaceAll(
    project: Project,
    removedIds: readonly NodeId[],
    committing: () => void,
    progress: (done: number, total: number) => void = () => {},
  ): Promise<void> {
    const records: [string, object][] = [];
    for (const id of Object.keys(project.contents)) records.push([docPath(id), { html: entry(project.contents, id) }]);
    for (const id of Object.keys(project.snaps)) records.push([snapPath(id), { list: entry(project.snaps, id) }]);
    records.push([META_PATH, project.meta]);
    // Staged under names of their own, which nothing reads and no other write uses, in the folder
    // of the file each replaces: a rename within one folder has only that folder to make durable.
    const batch = ++this.#batches;
    const staged = records.map(([path, record], k) => ({
      path,
      record,
      tmp: `${path.slice(0, path.lastIndexOf('/'))}/.replace-${batch}-${k}.tmp`,
    }));
    // Each record is written, then moved in place.
    const steps = staged.length * 2;
    let done = 0;
    const step = () => progress(++done, steps);
    try {
      await inLanes(staged, STAGE_WINDOW, async (s) => {
        await this.#fs.writeTextFile(s.tmp, JSON.stringify(s.record), BASE);
        step();
      });
    } catch (error) {
      await Promise.all(staged.map((s) => this.#remove(s.tmp).catch(() => undefined)));
      throw error;
    }
    // A project.json that was there but could not be read leaves its texts and lists unknown to
    // this window: a file of theirs under a name the new project uses (the same project's backup)
    // may hold words written since. Each is moved aside before the new one takes its place.
    if (this.#unread.has(META_PATH) && this.#known.get(META_PATH) !== null) {
      for (const s of staged) if (s.path !== META_PATH && !this.#known.has(s.path)) this.#unread.set(s.path, null);
    }
    committing();
    // Each rename waits behind the writes already asked for on its path; the meta goes last of them.
    const move = async (s: (typeof staged)[number]) => {
      await this.#queues.enqueue(s.path, async () => {
        await this.#moveInto(s.tmp, s.path);
        this.#known.set(s.path, fingerprint(JSON.stringify(s.record)));
      });
      step();
    };
    const meta = staged.pop() as (typeof staged)[number];
    await inLanes(staged, STAGE_WINDOW, move);
    await move(meta);
    await inLanes(removedIds, STAGE_WINDOW, (id) => this.deleteContent(id));
  }

  /** Marks a file that could not be read; the name it will be kept under. */
  #keepLater(path: string): string {
    const name = unreadableName(path, this.#now());
    this.#unread.set(path, name);
    return name;
  }

  /** Moves a file that could not be read out of the way, if it is still one and still there. */
  async #keepAside(path: string): Promise<void> {
    if (!this.#unread.has(path)) return;
    const name = this.#unread.get(path) ?? unreadableName(path, this.#now());
    if (await this.#fs.exists(path, BASE)) await this.#fs.rename(path, name, RENAME);
    this.#unread.delete(path);
    this.#known.set(path, null);
  }

  async #read(path: string, expect: 'likely-there' | 'likely-missing' = 'likely-there'): Promise<FileRead> {
    if (expect === 'likely-missing' && !(await this.#fs.exists(path, BASE).catch(() => true))) {
      this.#known.set(path, null);
      return { found: 'none' };
    }
    let text: string;
    try {
      text = await this.#fs.readTextFile(path, BASE);
    } catch {
      // A missing file fails the read like one that cannot be opened; only then is it worth a
      // second request to tell them apart (loading sends two thousand reads at once).
      const there = await this.#fs.exists(path, BASE).catch(() => false);
      if (!there) this.#known.set(path, null);
      return there ? { found: 'unreadable' } : { found: 'none' };
    }
    this.#known.set(path, fingerprint(text));
    try {
      return { found: 'json', value: JSON.parse(text) as unknown };
    } catch {
      return { found: 'unreadable' };
    }
  }

  // NOTE: read, compare, then write: another window can still write between this read and the
  // rename that follows; its own next write then finds this one's text and stops in turn.
  async #checkUnchanged(path: string): Promise<void> {
    let now: string | null;
    try {
      now = fingerprint(await this.#fs.readTextFile(path, BASE));
    } catch {
      now = null;
    }
    if (now !== this.#known.get(path)) throw new ChangedElsewhereError();
  }

  async #write(path: string, record: object): Promise<void> {
    const tmp = path + '.tmp';
    const text = JSON.stringify(record);
    if (this.#known.has(path)) await this.#checkUnchanged(path);
    await this.#writeTmp(tmp, text);
    await this.#moveInto(tmp, path);
    this.#known.set(path, fingerprint(text));
  }

  /** Renames a written file over path, keeping an unread file there aside first. */
  async #moveInto(tmp: string, path: string): Promise<void> {
    await this.#keepAside(path);
    await this.#fs.rename(tmp, path, RENAME);
  }

  // A write that failed part-way (a full disk) leaves a cut-off file: take it away, keep the error.
  async #writeTmp(tmp: string, text: string): Promise<void> {
    try {
      await this.#fs.writeTextFile(tmp, text, BASE);
    } catch (error) {
      await this.#fs.remove(tmp, BASE).catch(() => {});
      throw error;
    }
  }

  async #remove(path: string): Promise<void> {
    // A file that could not be read is moved aside, never removed.
    if (this.#unread.has(path)) return this.#keepAside(path);
    if (await this.#fs.exists(path, BASE)) await this.#fs.remove(path, BASE);
    this.#known.set(path, null);
  }
}
