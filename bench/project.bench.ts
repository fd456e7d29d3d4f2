// @vitest-environment happy-dom
// (the state is compiled as in the browser, so the figures include Svelte's proxies)
//
// Run: npx vitest bench --run bench/project.bench.ts
// Besides vitest's own table, prints one line per figure: "figure<TAB>name<TAB>median<TAB>budget<TAB>unit".
import { afterAll, bench, describe } from 'vitest';
import { exportBackup, importBackup } from '../ui/project/backup';
import { htmlToMarkdown, htmlToText } from '../ui/project/convert';
import { generateHtml, generateProject, seededRandom } from '../ui/project/generate';
import { installProject } from '../ui/project/lifecycle';
import type { Project } from '../ui/project/records';
import { app } from '../ui/project/state.svelte';
import { resetModel, useFakeDisk } from '../ui/project/testing';
import { draftWords } from '../ui/project/tree';
import { countWords } from '../ui/project/words';
import { FigureTable } from './figures';

const large = generateProject(1);
const largeJson = JSON.stringify(large);
const fresh = (): Project => JSON.parse(largeJson) as Project;
const longDoc = generateHtml(seededRandom(2), 20000);

const figures = new FigureTable();

function measure(name: string, budget: number | null, unit = 'ms') {
  figures.declare(name, budget, unit);
  return <T>(run: () => T): T => {
    const start = performance.now();
    const result = run();
    figures.record(name, performance.now() - start);
    return result;
  };
}

async function measureAsync(name: string, run: () => Promise<void>): Promise<void> {
  const start = performance.now();
  await run();
  figures.record(name, performance.now() - start);
}

const install = measure('installProject, large project', 30);
const count = measure('countWords, 20,000-word document', 3);
const exportTime = measure('exportBackup, large project', 60);
const toText = measure('htmlToText, 20,000-word document', null);
const toMarkdown = measure('htmlToMarkdown, 20,000-word document', null);
const draft = measure('draftWords, large project', null);
// How fast this machine is: a plain loop over a million numbers (a few tenths of a millisecond on a usual desktop).
const calibrate = measure('calibration: sum of 1,000,000 typed numbers', null);
const numbers = new Float64Array(1_000_000).map((_, i) => i % 7);
figures.declare('importBackup to written, in-memory file service', null);

describe('project model on 1,000 documents, 60 folders, 300,000 words', () => {
  bench('installProject', () => {
    const p = fresh();
    install(() => installProject(p.meta, p.contents, p.snaps));
  });

  bench('countWords (20,000 words)', () => {
    count(() => countWords(longDoc));
  });

  bench('exportBackup', () => {
    if (!app.meta || Object.keys(app.meta.nodes).length < 1000) {
      const p = fresh();
      installProject(p.meta, p.contents, p.snaps);
    }
    exportTime(() => exportBackup());
  });

  bench('htmlToText (20,000 words)', () => {
    toText(() => htmlToText(longDoc));
  });

  bench('htmlToMarkdown (20,000 words)', () => {
    toMarkdown(() => htmlToMarkdown(longDoc));
  });

  bench('draftWords', () => {
    draft(() => draftWords());
  });

  bench('calibration loop', () => {
    calibrate(() => {
      let sum = 0;
      for (let i = 0; i < numbers.length; i++) sum += numbers[i];
      return sum;
    });
  });

  bench(
    'importBackup',
    async () => {
      resetModel();
      await useFakeDisk();
      const text = JSON.stringify({ larkpage: 1, ...fresh() });
      await measureAsync('importBackup to written, in-memory file service', () => importBackup(text));
    },
    { iterations: 5, time: 0 },
  );
});

afterAll(() => figures.print('project model figures (median of all runs):'));
