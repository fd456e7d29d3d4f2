/**
 * Large, deterministic projects for benchmarks and tests: by default 1,000 documents in 60 folders,
 * 300,000 words in all, and 5 snapshots each for 100 documents. The same seed gives the same project.
 */
import { define, type Dict } from './dict';
import {
  defaultCompile,
  defaultLabels,
  defaultStatuses,
  defaultTargets,
  newNode,
  type BinderNode,
  type NodeId,
  type NodeType,
  type Project,
  type SnapshotEntry,
} from './records';

/** The shape of a generated project. */
export interface GenerateOptions {
  documents: number;
  folders: number;
  words: number;
  snapshotDocuments: number;
  snapshotsEach: number;
}

/** The default shape: the large project the budgets are set for. */
export const LARGE_PROJECT: GenerateOptions = {
  documents: 1000,
  folders: 60,
  words: 300000,
  snapshotDocuments: 100,
  snapshotsEach: 5,
};

const BASE_TIME = 1_700_000_000_000;

const WORDS = (
  'salt road tide pan crust rake cart causeway village harbour lantern morning evening winter ' +
  'brother sister mother father letter notice toll house door window table bread water stone ' +
  'quiet slow bright heavy narrow open closed careful stubborn late early cold warm grey white ' +
  'walked counted carried listened waited turned opened closed pressed answered remembered ' +
  'the a and of to in on at with from under over before after because while never always ' +
  'she he they we it her his their mara tobin wenn don’t couldn’t wasn’t half-light sea-wall'
).split(' ');

/** A seeded pseudo-random source (mulberry32): the same seed gives the same numbers in [0, 1). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function idFrom(random: () => number): NodeId {
  let id = '';
  for (let i = 0; i < 10; i++) id += Math.floor(random() * 16).toString(16);
  return id;
}

/** Stored HTML of exactly `words` words in paragraphs of about 60, with some bold and italic. */
export function generateHtml(random: () => number, words: number): string {
  let html = '';
  let left = words;
  while (left > 0) {
    const size = Math.min(left, 30 + Math.floor(random() * 60));
    const parts: string[] = [];
    for (let i = 0; i < size; i++) {
      let w = WORDS[Math.floor(random() * WORDS.length)];
      if (i === 0) w = w[0].toUpperCase() + w.slice(1);
      const r = random();
      if (r < 0.02) w = `<strong>${w}</strong>`;
      else if (r < 0.04) w = `<em>${w}</em>`;
      parts.push(w);
    }
    html += '<p>' + parts.join(' ') + '.</p>';
    left -= size;
  }
  return html;
}

/** Splits total into n positive parts that vary in size, deterministically. */
function splitWords(random: () => number, total: number, n: number): number[] {
  const weights = Array.from({ length: n }, () => 0.3 + random() * 1.4);
  const sum = weights.reduce((a, b) => a + b, 0);
  const parts = weights.map((w) => Math.max(1, Math.floor((w / sum) * total)));
  let diff = total - parts.reduce((a, b) => a + b, 0);
  for (let i = 0; diff !== 0; i = (i + 1) % n) {
    if (diff > 0) {
      parts[i]++;
      diff--;
    } else if (parts[i] > 1) {
      parts[i]--;
      diff++;
    }
  }
  return parts;
}

/**
 * A project of the given shape. Five of every six folders are chapters in the Manuscript, the
 * rest stand in Research; documents are spread over the folders in turn.
 */
export function generateProject(seed = 1, options: GenerateOptions = LARGE_PROJECT): Project {
  const random = seededRandom(seed);
  const nodes: Dict<BinderNode> = {};
  let clock = BASE_TIME;
  const make = (type: NodeType, title: string, fields: Partial<BinderNode> = {}): BinderNode => {
    clock += 1000;
    const node = newNode(type, title, { id: idFrom(random), created: clock, modified: clock, ...fields });
    define(nodes, node.id, node);
    return node;
  };
  const draft = make('draft', 'Manuscript');
  const research = make('research', 'Research');
  const trash = make('trash', 'Trash');

  const folders: BinderNode[] = [];
  const chapters = Math.max(1, Math.round((options.folders * 5) / 6));
  for (let f = 0; f < options.folders; f++) {
    const inDraft = f < chapters;
    const folder = make('folder', inDraft ? `Chapter ${f + 1}` : `Notes ${f - chapters + 1}`, {
      label: inDraft ? 'l2' : null,
      include: inDraft,
    });
    (inDraft ? draft : research).children.push(folder.id);
    folders.push(folder);
  }

  const counts = splitWords(random, options.words, options.documents);
  const contents: Dict<string> = {};
  const snaps: Dict<SnapshotEntry[]> = {};
  for (let d = 0; d < options.documents; d++) {
    const folder = folders[d % folders.length];
    const doc = make('text', `Scene ${d + 1}`, {
      label: folder.include ? 'l3' : null,
      status: `s${1 + (d % 5)}`,
      include: folder.include,
      synopsis: `What happens in scene ${d + 1}.`,
    });
    folder.children.push(doc.id);
    const html = generateHtml(random, counts[d]);
    define(contents, doc.id, html);
    if (d < options.snapshotDocuments) {
      const list: SnapshotEntry[] = [];
      for (let s = 0; s < options.snapshotsEach; s++) {
        // Older versions of the text, newest first.
        const cut = Math.max(1, Math.floor((html.length * (options.snapshotsEach - s)) / (options.snapshotsEach + 1)));
        const end = html.indexOf('</p>', cut);
        list.push({
          at: clock - s * 3_600_000,
          title: s === 0 ? 'Draft' : '',
          html: end === -1 ? html : html.slice(0, end + 4),
        });
      }
      define(snaps, doc.id, list);
    }
  }

  return {
    meta: {
      version: 1,
      title: `Generated novel ${seed}`,
      author: 'Bench Author',
      created: BASE_TIME,
      nodes,
      top: [draft.id, research.id, trash.id],
      draftId: draft.id,
      researchId: research.id,
      trashId: trash.id,
      labels: defaultLabels(),
      statuses: defaultStatuses(),
      targets: defaultTargets(),
      compile: defaultCompile(),
    },
    contents,
    snaps,
  };
}
