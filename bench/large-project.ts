/** The generated large project on disk and in a backup, as the benchmarks set it up. */
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { Page } from 'playwright-core';
import { docPath, META_PATH, snapPath } from '../ui/project/paths';
import type { Project } from '../ui/project/records';

/** Lays a project out below an application-data folder as the disk store keeps it. */
export function writeProject(data: string, project: Project): void {
  const put = (path: string, value: unknown) => {
    const file = join(data, path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, JSON.stringify(value));
  };
  put(META_PATH, project.meta);
  for (const [id, html] of Object.entries(project.contents)) put(docPath(id), { html });
  for (const [id, list] of Object.entries(project.snaps)) put(snapPath(id), { list });
}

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
