/**
 * The editing engine (TipTap and ProseMirror, most of the interface's script) is loaded after the
 * first frame: until then every text is drawn by its stand-in, so the main screen need not wait
 * for the engine's script to be read and run.
 */
export type Engine = typeof import('./engine');

let engine: Engine | null = null;
let loading: Promise<Engine> | null = null;

/**
 * The engine, loaded on the first call. The load starts only after the next frame, so that a page
 * asking for it while it is being built is drawn first.
 */
export function loadEngine(): Promise<Engine> {
  loading ??= new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve)))
    .then(() => {
      // Marks for the benchmarks: when the engine's chunk was asked for and when it had run.
      performance.mark('larkpage:engine-asked');
      return import('./engine');
    })
    .then((loaded) => {
      performance.mark('larkpage:engine');
      return (engine = loaded);
    });
  return loading;
}

/** The engine if it has been loaded. */
export function loadedEngine(): Engine | null {
  return engine;
}
