/**
 * Own-key access to the JSON-shaped maps keyed by node ids (`meta.nodes`, `contents`, `snaps`).
 *
 * Ids come from files and backups, so an id may be "__proto__", "constructor" or "toString".
 * Plain indexing would read inherited members of Object.prototype for such ids, and plain
 * assignment of "__proto__" would change a prototype. Every read, write and removal by id goes
 * through these helpers instead. The maps stay ordinary objects: `meta.nodes` is observed field
 * by field, while `contents` and `snaps` are replaced whole through `copyWith` and `copyWithout`.
 */

/** A JSON object used as a map from string keys to values. */
export type Dict<T> = Record<string, T>;

/** True when the map holds key as its own entry. */
export function hasEntry(map: object, key: string): boolean {
  return Object.hasOwn(map, key);
}

/** The map's own entry for key, or undefined; never an inherited member. */
export function entry<T>(map: Dict<T>, key: string): T | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}

/** Defines an own, plain data entry on an object that is not observed (a fresh or parsed record). */
export function define<T>(map: Dict<T>, key: string, value: T): void {
  Object.defineProperty(map, key, { value, writable: true, enumerable: true, configurable: true });
}

/**
 * Sets key to value and returns the map to keep. That is the same map, except when key names an
 * inherited member that the map does not hold yet: an observed map cannot gain such an entry in
 * place, so a copy holding every entry plus the new one is returned and must replace the map.
 */
export function withEntry<T>(map: Dict<T>, key: string, value: T): Dict<T> {
  if (Object.hasOwn(map, key) || !(key in map)) {
    map[key] = value;
    return map;
  }
  const next: Dict<T> = {};
  for (const k of Object.keys(map)) define(next, k, map[k]);
  define(next, key, value);
  return next;
}

/** A new map holding every entry of map, with key set to value (a hostile key stays an own entry). */
export function copyWith<T>(map: Dict<T>, key: string, value: T): Dict<T> {
  // Spread defines own data entries, so a "__proto__" entry is copied as an entry, not a prototype.
  const next: Dict<T> = { ...map };
  define(next, key, value);
  return next;
}

/** The map itself when it holds none of keys, else a new map without them. */
export function copyWithout<T>(map: Dict<T>, keys: Iterable<string>): Dict<T> {
  let next: Dict<T> | null = null;
  for (const key of keys) {
    if (!Object.hasOwn(next ?? map, key)) continue;
    next ??= { ...map };
    delete next[key];
  }
  return next ?? map;
}

/** Removes key's own entry, if any. */
export function removeEntry(map: Dict<unknown>, key: string): void {
  if (Object.hasOwn(map, key)) delete map[key];
}

/** True for a JSON object (not null, not an array). */
export function isRecord(value: unknown): value is Dict<unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A deep, self-contained copy of a JSON-shaped value (hostile keys stay own data entries). */
export function cloneJson<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}
