import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// The interface is built into build/ui and packed into the executable from there.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [svelte()],
  build: {
    outDir: '../build/ui',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    root: '.',
    include: ['ui/**/*.test.ts', 'tools/**/*.test.ts'],
    environment: 'node',
  },
});
