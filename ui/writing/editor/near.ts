/**
 * Tells when an element comes within a margin of the visible part of its scroller, once. Every
 * deferred editor of a page shares its scroller's one observer: a folder of hundreds of scenes
 * made as many observers, each set up on its own and each looked at on every frame.
 */

interface Shared {
  observer: IntersectionObserver;
  waiting: Map<Element, () => void>;
}

const byRoot = new Map<Element | null, Map<string, Shared>>();

function shared(root: Element | null, margin: string): Shared {
  let margins = byRoot.get(root);
  if (!margins) byRoot.set(root, (margins = new Map()));
  let entry = margins.get(margin);
  if (!entry) {
    const waiting = new Map<Element, () => void>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const e of entries) {
          if (!e.isIntersecting) continue;
          const near = waiting.get(e.target);
          if (!near) continue;
          forget(root, margin, e.target);
          near();
        }
      },
      { root, rootMargin: margin },
    );
    entry = { observer, waiting };
    margins.set(margin, entry);
  }
  return entry;
}

function forget(root: Element | null, margin: string, target: Element): void {
  const entry = byRoot.get(root)?.get(margin);
  if (!entry || !entry.waiting.delete(target)) return;
  entry.observer.unobserve(target);
  // An observer with nothing left to watch is dropped, and with it its scroller.
  if (entry.waiting.size === 0) {
    entry.observer.disconnect();
    const margins = byRoot.get(root)!;
    margins.delete(margin);
    if (margins.size === 0) byRoot.delete(root);
  }
}

/**
 * Calls `near` once, when `target` first intersects `root` (null: the viewport) grown by
 * `margin` (CSS margin syntax). The returned function stops watching if that has not happened yet.
 */
export function whenNear(target: Element, root: Element | null, margin: string, near: () => void): () => void {
  const entry = shared(root, margin);
  entry.waiting.set(target, near);
  entry.observer.observe(target);
  return () => forget(root, margin, target);
}
