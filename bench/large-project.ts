/** The generated large project in a backup, and opening one, as the benchmarks do it. */
import { writeFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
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
