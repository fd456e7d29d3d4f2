/** The generated large project in a backup, opening one, and the real program run on one, as the benchmarks do it. */
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { build } from '../tests/e2e/harness';
import type { Project } from '../ui/project/records';

/** Writes a project as a backup file. */
export function writeBackup(file: string, { meta, contents, snaps }: Project): void {
  writeFileSync(file, JSON.stringify({ larkpage: 1, meta, contents, snaps }));
}

/** On a page showing the start dialog: keeps the sample and waits until it is written. */
export async function keepSample(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Keep the sample' }).click();
  await page.locator('header [role="status"]').getByText('Saved').waitFor({ timeout: 30_000 });
}

/** Opens a backup through the More menu; gives the time (Date.now()) the file was handed to the page. */
export async function openBackup(page: Page, file: string): Promise<number> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
  const picker = await chooser;
  const handed = Date.now();
  await picker.setFiles(file);
  return handed;
}

/**
 * Runs the real program under Xvfb with home as its home, on the project in its application-data
 * folder, with script placed in its page; gives what the script wrote to bench/<result> there.
 */
export async function runRealProgram<T>(home: string, script: string, result: string): Promise<T> {
  const file = join(home, 'data', 'com.cobaltreedhq.writer', 'bench', result);
  rmSync(file, { force: true });
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_STATE_HOME: join(home, 'state'),
    XDG_RUNTIME_DIR: join(home, 'run'),
  };
  mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  const args = [
    '-a',
    '-s',
    '-screen 0 1600x1000x24',
    'dbus-run-session',
    '--',
    join(build, 'cmake', 'window_bench'),
    script,
  ];
  // Its own process group, so the server, the program and its web processes end together.
  const child = spawn('xvfb-run', args, { env, detached: true, stdio: 'ignore' });
  try {
    for (let waited = 0; !existsSync(file) || readFileSync(file, 'utf8') === ''; waited += 50) {
      if (waited > 90_000) throw new Error(`the real program did not write ${result}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    return JSON.parse(readFileSync(file, 'utf8')) as T;
  } finally {
    process.kill(-child.pid!, 'SIGTERM');
    await new Promise((r) => child.once('exit', r));
  }
}
