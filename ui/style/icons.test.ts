import { Window } from 'happy-dom';
import { render } from 'svelte/server';
import { expect, test } from 'vitest';
import Icon from './Icon.svelte';
import { iconDrawing, icons } from './icons';

const names = [
  'draft',
  'research',
  'trash',
  'folder',
  'folder-open',
  'text',
  'stack',
  'chevron',
  'plus',
  'folder-plus',
  'write',
  'cards',
  'outline',
  'binder',
  'inspector',
  'focus',
  'compile',
  'search',
  'more',
  'close',
  'camera',
  'restore',
  'up',
  'down',
  'left',
  'right',
  'check',
  'alert',
  'download',
  'upload',
  'bold',
  'italic',
  'underline',
  'strike',
  'quote',
  'list',
  'hr',
  'undo',
  'redo',
  'menu',
  'book',
];

/** The icon's markup, parsed; the test environment has no client-side Svelte, so this renders on the server side. */
function draw(props: { name: string; size?: number }): SVGSVGElement | null {
  const { document } = new Window();
  document.body.innerHTML = render(Icon, { props }).body;
  return document.querySelector('svg') as unknown as SVGSVGElement | null;
}

test('the set holds exactly the named icons, each a non-empty drawing of SVG shapes', () => {
  expect(Object.keys(icons).sort()).toEqual([...names].sort());
  for (const name of names) {
    const drawing = iconDrawing(name)!;
    expect(drawing.length, name).toBeGreaterThan(0);
    for (const [tag, attrs] of drawing) {
      expect(['path', 'circle', 'rect', 'line', 'polyline', 'ellipse'], name).toContain(tag);
      expect(Object.keys(attrs).length, name).toBeGreaterThan(0);
    }
  }
});

test.each(['', 'Draft', 'missing', 'toString', 'constructor', '__proto__', 'hasOwnProperty'])(
  'a name outside the set (%j) draws nothing',
  (name) => {
    expect(iconDrawing(name)).toBeUndefined();
    expect(draw({ name })).toBeNull();
  },
);

test('an icon is its drawing, stroked 1.6 in the current colour, unfilled and hidden from assistive technology', () => {
  const svg = draw({ name: 'draft' })!;
  const attrs = Object.fromEntries(
    [
      'width',
      'height',
      'viewBox',
      'stroke',
      'stroke-width',
      'stroke-linecap',
      'stroke-linejoin',
      'fill',
      'aria-hidden',
    ].map((a) => [a, svg.getAttribute(a)]),
  );
  expect(attrs).toEqual({
    width: '18',
    height: '18',
    viewBox: '0 0 24 24',
    stroke: 'currentColor',
    'stroke-width': '1.6',
    'stroke-linecap': 'round',
    'stroke-linejoin': 'round',
    fill: 'none',
    'aria-hidden': 'true',
  });
  expect([...svg.children].map((el) => [el.localName, el.getAttribute('d')])).toEqual(
    iconDrawing('draft')!.map(([tag, a]) => [tag, a.d]),
  );
});

test('every icon is drawn with each shape and every attribute of its drawing, in order', () => {
  for (const name of names) {
    const shapes = [...draw({ name })!.children].map((el) => [
      el.localName,
      Object.fromEntries([...el.attributes].map((a) => [a.name, a.value])),
    ]);
    const expected = iconDrawing(name)!.map(([tag, attrs]) => [
      tag,
      Object.fromEntries(Object.entries(attrs).map(([k, v]) => [k, String(v)])),
    ]);
    expect(shapes, name).toEqual(expected);
  }
});

test('size sets both dimensions', () => {
  const svg = draw({ name: 'chevron', size: 14 })!;
  expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['14', '14']);
});
