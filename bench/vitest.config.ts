import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// Browser benchmarks: plain test files that print "figure<TAB>…" lines (run by bench/run.sh).
export default defineConfig({
  plugins: [svelte({ configFile: resolve(import.meta.dirname, '../svelte.config.js') })],
  test: {
    root: resolve(import.meta.dirname, '..'),
    include: ['bench/**/*.browser.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
