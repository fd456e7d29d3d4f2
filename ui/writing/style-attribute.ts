/** The parser of an element's `style` attribute, for the reader of stored HTML. */

/** Declarations of a style attribute, property → value, both lower-cased; the last one of a property wins. */
export type Style = ReadonlyMap<string, string>;

const NO_STYLE: Style = new Map();

// Parsed from the attribute text ourselves: engines' CSSOM differs in how it reports shorthands and values.
export function parseStyle(attribute: string | null): Style {
  if (!attribute) return NO_STYLE;
  const style = new Map<string, string>();
  const text = attribute.replace(/\/\*[\s\S]*?(?:\*\/|$)/g, '');
  let start = 0;
  let quote = '';
  let depth = 0;
  for (let i = 0; i <= text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = '';
      else if (c === '\\') i++;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(') depth++;
    else if (c === ')') depth = Math.max(0, depth - 1);
    else if ((c === ';' && depth === 0) || i === text.length) {
      const declaration = text.slice(start, i);
      const colon = declaration.indexOf(':');
      if (colon > 0) {
        const property = declaration.slice(0, colon).trim().toLowerCase();
        const value = declaration
          .slice(colon + 1)
          .replace(/!\s*important\s*$/i, '')
          .trim()
          .toLowerCase();
        if (property) style.set(property, value);
      }
      start = i + 1;
    }
  }
  return style;
}
