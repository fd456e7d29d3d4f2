/** An in-memory stand-in for the host's file service, with failure injection, for the store's tests. */
import type { HostFs } from './disk';

/** One call the fake received. */
export interface FsCall {
  op: 'mkdir' | 'exists' | 'read' | 'write' | 'rename' | 'remove';
  path: string;
  to?: string;
}

/** Decides whether a call fails: return an error value (thrown as is) or undefined to let it run. */
export type FailRule = (call: FsCall) => unknown;

/** Files and folders in memory; every call is logged and may be made to fail or to wait. */
export class FakeFs implements HostFs {
  readonly files = new Map<string, string>();
  readonly dirs = new Set<string>();
  readonly calls: FsCall[] = [];
  fail: FailRule = () => undefined;
  /** When set, every call waits for it before it acts, so tests can hold operations in flight. */
  gate: Promise<void> | null = null;

  async #enter(call: FsCall): Promise<void> {
    this.calls.push(call);
    if (this.gate) await this.gate;
    await Promise.resolve();
    const error = this.fail(call);
    if (error !== undefined) throw error;
  }

  /** Paths written (the final files, not `.tmp`) in the order their rename landed. */
  writtenFiles(): string[] {
    return this.calls.filter((c) => c.op === 'rename').map((c) => c.to as string);
  }

  async mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    await this.#enter({ op: 'mkdir', path });
    const parts = path.split('/');
    for (let i = 1; i <= parts.length; i++) {
      const dir = parts.slice(0, i).join('/');
      if (i < parts.length && !this.dirs.has(dir) && !options.recursive) throw 'No such file or directory';
      this.dirs.add(dir);
    }
  }

  async exists(path: string): Promise<boolean> {
    await this.#enter({ op: 'exists', path });
    return this.files.has(path) || this.dirs.has(path);
  }

  async readTextFile(path: string): Promise<string> {
    await this.#enter({ op: 'read', path });
    const text = this.files.get(path);
    if (text === undefined) throw `failed to open file at path: ${path}`;
    return text;
  }

  async writeTextFile(path: string, text: string): Promise<void> {
    await this.#enter({ op: 'write', path });
    const dir = path.slice(0, path.lastIndexOf('/'));
    if (!path.startsWith('/') && !this.dirs.has(dir)) throw `failed to open file at path: ${path}`;
    this.files.set(path, text);
  }

  async rename(oldPath: string, newPath: string): Promise<void> {
    await this.#enter({ op: 'rename', path: oldPath, to: newPath });
    const text = this.files.get(oldPath);
    if (text === undefined) throw `failed to rename file: ${oldPath}`;
    this.files.delete(oldPath);
    this.files.set(newPath, text);
  }

  async remove(path: string): Promise<void> {
    await this.#enter({ op: 'remove', path });
    if (!this.files.delete(path)) throw `failed to remove: ${path}`;
  }
}
