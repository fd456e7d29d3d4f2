/** Where each record lives: file paths of the disk store and keys of the browser-storage store. */
import type { NodeId } from './records';
import { sha256Hex } from './sha256';

/** The project folder, relative to the application-data folder. */
export const PROJECT_DIR = 'projects/main';
/** The meta's file. */
export const META_PATH = `${PROJECT_DIR}/project.json`;
/** The folder of document texts. */
export const DOCS_DIR = `${PROJECT_DIR}/docs`;
/** The folder of snapshot lists. */
export const SNAPS_DIR = `${PROJECT_DIR}/snaps`;

/** Browser-storage key of the meta. */
export const META_KEY_LOCAL = 'vazad:proj-main';

const hex = (b: number) => '%' + b.toString(16).toUpperCase().padStart(2, '0');
const utf8 = new TextEncoder();

/**
 * An id made safe for a file name or key: ASCII letters, digits, "-" and "_" stay, every other
 * character is percent-encoded from its UTF-8 bytes ("." "/" "\\" and "%" included), and a lone
 * surrogate, which has no UTF-8 form, becomes "%u" and its four hex digits. Distinct ids always
 * give distinct names, and no id can reach another folder or file.
 */
export function encodeId(id: NodeId): string {
  if (/^[A-Za-z0-9_-]*$/.test(id)) return id;
  let out = '';
  for (let i = 0; i < id.length; i++) {
    const c = id.charCodeAt(i);
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 45 || c === 95) {
      out += id[i];
      continue;
    }
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < id.length) {
      const d = id.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        for (const b of utf8.encode(id.slice(i, i + 2))) out += hex(b);
        i++;
        continue;
      }
    }
    if (c >= 0xd800 && c <= 0xdfff) {
      out += '%u' + c.toString(16).toUpperCase().padStart(4, '0');
      continue;
    }
    for (const b of utf8.encode(id[i])) out += hex(b);
  }
  return out;
}

/**
 * The longest encoded id kept whole in a file name: with ".json.tmp" it fills the 255 bytes that
 * common file systems allow, so every name a file could ever have been written under stays as it was.
 */
export const LONGEST_WHOLE_NAME = 255 - '.json.tmp'.length;
// What a longer name keeps of its encoding before the digest.
const KEPT_PREFIX = 120;

/**
 * The file-name stem of a node: `encodeId`, or for an encoding too long for a file name its first
 * 120 characters, "~" and the SHA-256 of the whole encoding (hashed rather than the id, since a lone
 * surrogate has no UTF-8 form). "~" never occurs in an encoding, so such a name cannot meet a
 * whole one, and it is the same for the id on every run.
 */
export function fileStem(id: NodeId): string {
  const encoded = encodeId(id);
  if (encoded.length <= LONGEST_WHOLE_NAME) return encoded;
  return `${encoded.slice(0, KEPT_PREFIX)}~${sha256Hex(encoded)}`;
}

/** The file of a node's text. */
export function docPath(id: NodeId): string {
  return `${DOCS_DIR}/${fileStem(id)}.json`;
}

/** The file of a node's snapshot list. */
export function snapPath(id: NodeId): string {
  return `${SNAPS_DIR}/${fileStem(id)}.json`;
}

/** Browser-storage key of a node's text. */
export function docKey(id: NodeId): string {
  return `${META_KEY_LOCAL}/doc/${encodeId(id)}`;
}

/** Browser-storage key of a node's snapshot list. */
export function snapKey(id: NodeId): string {
  return `${META_KEY_LOCAL}/snap/${encodeId(id)}`;
}

/**
 * Where a file that could not be read is kept before the first write over it: its name followed by
 * ".unreadable-" and the time, or, where that would pass the 255 bytes of a file name, a short
 * stable stand-in for its name (as `fileStem` makes one) followed by the same.
 */
export function unreadableName(base: string, now: number): string {
  const suffix = `.unreadable-${now}`;
  const slash = base.lastIndexOf('/');
  const name = base.slice(slash + 1);
  if (utf8.encode(name + suffix).length <= 255) return base + suffix;
  return `${base.slice(0, slash + 1)}${name.slice(0, KEPT_PREFIX)}~${sha256Hex(name)}${suffix}`;
}
