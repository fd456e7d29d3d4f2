import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { resolve } from 'node:path';

/** The editing engine's libraries: TipTap, ProseMirror and what they bring. */
const EDITING_LIBRARIES = /\/node_modules\/(@tiptap|prosemirror-|orderedmap|rope-sequence|w3c-keyname)\//;

// The interface is built into build/ui and packed into the executable from there.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [svelte({ configFile: resolve('svelte.config.js') })],
  // Unit tests mount components, so they need Svelte's client build.
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  build: {
    outDir: '../build/ui',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: false,
    // The editing engine is a chunk of its own, loaded after the main screen's first frame.
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        // The bridge client is its own chunk, shared by the fs and dialog wrappers; the editing
        // engine's libraries are one, shared by the editors and the Compile dialog.
        manualChunks: (id: string) => {
          if (id.endsWith('/ui/host/core.ts')) return 'core';
          if (EDITING_LIBRARIES.test(id)) return 'editing';
          return undefined;
        },
      },
    },
  },
  test: {
    root: '.',
    include: ['ui/**/*.test.ts'],
    environment: 'node',
    // Property and large-document tests take seconds on a busy machine.
    testTimeout: 30_000,
  },
});
