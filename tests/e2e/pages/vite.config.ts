import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// Test-only pages, served by the test host under /__pages/ (never packed into the program).
export default defineConfig({
  root: resolve(import.meta.dirname, 'writing'),
  base: './',
  plugins: [svelte({ configFile: resolve(import.meta.dirname, '../../../svelte.config.js') })],
  build: {
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: false,
    // The editing engine is a chunk of its own, as in the program.
    chunkSizeWarningLimit: 1024,
  },
});
