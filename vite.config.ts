import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { resolve } from 'node:path';

/** The editing engine's libraries: TipTap, ProseMirror and what they bring. */
const EDITING_LIBRARIES = /\/node_modules\/(@tiptap|prosemirror-|orderedmap|rope-sequence|w3c-keyname)\//;

type ModuleInfo = { importedIds: readonly string[] } | null;
interface GraphAccess {
  getModuleInfo: (id: string) => ModuleInfo;
}
let mainClosure = new Set<string>();
let closureOf: unknown = null;

/**
 * Whether the page's entry (index.html and the main script) reaches the module by static imports.
 * Such a module stays in the main script: left to itself, the bundler moves what the lazily loaded
 * parts share with the main script into a chunk of its own, which the page fetches as a second
 * script before it can run the first.
 */
function fromEntry(id: string, graph: GraphAccess): boolean {
  if (closureOf !== graph.getModuleInfo) {
    closureOf = graph.getModuleInfo;
    mainClosure = new Set();
    const work = [resolve(import.meta.dirname, 'ui/index.html')];
    while (work.length) {
      const next = work.pop()!;
      if (mainClosure.has(next)) continue;
      mainClosure.add(next);
      work.push(...(graph.getModuleInfo(next)?.importedIds ?? []));
    }
  }
  return mainClosure.has(id);
}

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
    // One style sheet for the whole interface, loaded with the page: a lazily loaded part with a
    // sheet of its own added it to the document as it came, and each sheet added restyled the
    // whole main screen. With the parts warmed after the editing engine, CPU to a later start's
    // ready was 2.06 s against 1.79 with no warm-ups; with one sheet 1.75–1.78 s against 1.90–1.96
    // (both orders in one run each, load 0.1–0.3 per core), the first start's 120–130 ms less.
    cssCodeSplit: false,
    // The editing engine is a chunk of its own, loaded after the main screen's first frame.
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        // The bridge client is its own chunk, shared by the fs and dialog wrappers; the editing
        // engine's libraries are one, shared by the editors and the Compile dialog.
        manualChunks: (id: string, graph: GraphAccess) => {
          if (id.endsWith('/ui/host/core.ts')) return 'core';
          if (EDITING_LIBRARIES.test(id)) return 'editing';
          if (fromEntry(id, graph)) return 'index';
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
