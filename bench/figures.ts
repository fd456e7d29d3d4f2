/** Prints benchmark figures in the one line format bench/run.sh reads. */

/** The median of the samples. */
export function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

/** Prints "figure<TAB>name<TAB>value<TAB>budget<TAB>unit" (budget "-" for a measured-only figure). */
export function figure(name: string, value: number, budget: number | null, unit = 'ms'): void {
  console.log(['figure', name, value.toFixed(value < 10 ? 2 : 0), budget ?? '-', unit].join('\t'));
}
