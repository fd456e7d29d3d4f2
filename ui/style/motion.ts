/** How scripts should scroll: a jump while the system asks for reduced motion, a glide otherwise. */
export function scrollBehavior(): ScrollBehavior {
  return matchMedia('(prefers-reduced-motion: reduce)').matches ? 'auto' : 'smooth';
}
