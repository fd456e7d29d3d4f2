import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// Browser tests: Playwright drives Debian's Chromium against the loopback test host.
export default defineConfig({
  test: {
    root: resolve(import.meta.dirname, '../..'),
    include: ['tests/e2e/**/*.e2e.ts'],
    environment: 'node',
    testTimeout: 30_000,
    hookTimeout: 30_000,
    // A loaded machine may take more than the default second to show what a test waits for.
    expect: { poll: { timeout: 5000 } },
    pool: 'forks',
    fileParallelism: true,
  },
});
