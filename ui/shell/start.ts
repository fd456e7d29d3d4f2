/** Start-up: opens the project store. */
import { inHost } from '../host/detect';

const BASE = { baseDir: 14 as const };

/** Opens the disk store's folders when running in the host. */
export async function start(): Promise<void> {
  if (!inHost()) return;
  const fs = await import('../host/fs');
  await fs.mkdir('projects/main/docs', { ...BASE, recursive: true });
  await fs.mkdir('projects/main/snaps', { ...BASE, recursive: true });
}
