/** Benchmark figures: medians and percentiles of samples, printed in the one line format bench/run.sh reads. */

/** The nearest-rank percentile p (0–100) of the samples. */
export function percentile(xs: number[], p: number): number {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
}

/** The median of the samples (of an even count, the upper one). */
export function median(xs: number[]): number {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/**
 * Prints "figure<TAB>name<TAB>value<TAB>budget<TAB>unit<TAB>verdict<TAB>(note)". A figure without a
 * budget (null or Infinity) prints "-" there and is only measured; a value that is not a finite
 * number prints "-" and counts as not measured.
 */
export function figure(name: string, value: number, budget: number | null, unit = 'ms', note = ''): void {
  console.log(figureLine(name, value, budget, unit, note));
}

function figureLine(name: string, value: number, budget: number | null, unit: string, note: string): string {
  const measured = Number.isFinite(value);
  const bound = budget !== null && Number.isFinite(budget) ? budget : null;
  const verdict = !measured ? 'MISSES' : bound === null ? '(measured)' : value <= bound ? 'holds' : 'MISSES';
  const shown = measured ? value.toFixed(2) : '-';
  return ['figure', name, shown, bound ?? '-', unit, verdict, note && `(${note})`].join('\t');
}

/**
 * Named figures whose samples are gathered while the benches run and printed as medians at the
 * end, in the order declared. A figure with no sample, or with one that failed (not finite), is
 * printed as not measured.
 */
export class FigureTable {
  private readonly rows = new Map<string, { budget: number | null; unit: string; samples: number[]; note: string }>();

  /** Declares a figure with its budget (null: only measured). */
  declare(name: string, budget: number | null, unit = 'ms'): this {
    this.rows.set(name, { budget, unit, samples: [], note: '' });
    return this;
  }

  /** Adds one sample to a declared figure; a note, when given, is printed beside it. */
  record(name: string, value: number, note?: string): void {
    const row = this.rows.get(name);
    if (!row) throw new Error(`figure not declared: ${name}`);
    row.samples.push(value);
    if (note !== undefined) row.note = note;
  }

  /** Prints the title and one line per figure. */
  print(title: string): void {
    const lines = ['', title];
    for (const [name, { budget, unit, samples, note }] of this.rows) {
      const failed = samples.length === 0 || !samples.every(Number.isFinite);
      const runs = samples.length === 1 ? '1 run' : `${samples.length} runs`;
      lines.push(
        figureLine(name, failed ? NaN : median(samples), budget, unit, note || (failed ? 'not measured' : runs)),
      );
    }
    console.log(lines.join('\n'));
  }
}
