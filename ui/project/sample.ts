/** The sample novel shown on a first start, behind the start dialog. */
import type { Project } from './records';
import { CHARACTER_SHEET, PLACE_SHEET, addTo, projectSkeleton } from './templates';

const MORNING_AT_THE_PANS =
  '<p>Mara was on the flats before the gulls. She pressed the back of the rake into the nearest pan and ' +
  'listened: a dry crack meant the crust was ready, a soft give meant another day of sun. It cracked. She ' +
  'smiled in spite of the cold.</p>' +
  '<p>By the time the light came up grey over the water she had raked three pans into low white ridges. ' +
  'Her father’s old tally stick hung from her belt, notched for every cartload they had ever sold. There ' +
  'were fewer notches every year.</p>' +
  '<p>Tobin should have been there with the barrow. He had promised, the way he always promised, with his ' +
  'eyes already on the road. Mara worked his pans as well as her own and did not let herself look up at ' +
  'the causeway.</p>' +
  '<p>When she finally did, the carter’s boy was running along it, waving his cap. “The road,” he shouted ' +
  'across the flats. “They’re closing the road.”</p>';

const THE_NOTICE =
  '<p>The notice had been nailed to the toll house door in the night, square and neat, the ink not yet ' +
  'faded by the salt air. By the time Mara pushed through, half the village stood in the lane reading it ' +
  'aloud to the other half.</p>' +
  '<p>“Closed to carts from the first frost,” said the baker, “by order.” Nobody could say whose order. ' +
  'Old Wenn leaned on his stick at the back and said it had closed before, the winter he was a boy, and ' +
  'that nobody had liked how it ended.</p>';

const MARA_SHEET = CHARACTER_SHEET.replace(
  '<h2>Wants</h2><p></p>',
  '<h2>Wants</h2><p>To keep the pans in the family through one more winter.</p>',
);

const START_HERE =
  '<h2>How this project is organized</h2><p>The <strong>Binder</strong> on the left is your project. ' +
  'Everything in <strong>Manuscript</strong> becomes the book when you compile. Research, character sheets ' +
  'and notes live alongside it but stay out of the book.</p>' +
  '<h2>Three ways to see a folder</h2><p>Select a chapter and switch views at the top. <strong>Write</strong> ' +
  'shows every scene in the chapter as one continuous page. <strong>Cards</strong> shows one index card per ' +
  'scene with its synopsis; drag cards to reorder scenes. <strong>Outline</strong> shows the same scenes as ' +
  'a table with label, status and word count.</p>' +
  '<h2>The Inspector</h2><p>The panel on the right holds the synopsis, notes, label and status for whatever ' +
  'you have selected, and its snapshots.</p>' +
  '<h2>Finding things</h2><p>Press <strong>Ctrl K</strong> (or <strong>⌘ K</strong> on a Mac) to jump to ' +
  'any document or run any command.</p>' +
  '<h2>Getting the book out</h2><p><strong>Compile</strong> in the top bar turns the manuscript into one ' +
  'file, with a live preview.</p>';

/** "The Salt Road": two chapters of five scenes, characters, places and a short tour; no snapshots. */
export function sampleProject(): Project {
  const p = projectSkeleton('The Salt Road', 'Sample Author');
  p.meta.targets.draft = 60000;
  const { draftId, researchId } = p.meta;

  const ch1 = addTo(p, 'folder', 'Chapter 1: The Pans', draftId, {
    label: 'l2',
    synopsis: 'Mara works the salt pans and learns the road is closing.',
  });
  addTo(
    p,
    'text',
    'Morning at the pans',
    ch1,
    {
      label: 'l3',
      status: 's3',
      synopsis: 'Mara rakes the evening crust before the tide turns. Her brother is late again.',
    },
    MORNING_AT_THE_PANS,
  );
  addTo(
    p,
    'text',
    'The notice',
    ch1,
    {
      label: 'l3',
      status: 's2',
      synopsis: 'The toll house notice. The village argues. Old Wenn says the road has closed before.',
    },
    THE_NOTICE,
  );
  addTo(
    p,
    'text',
    'Night tally',
    ch1,
    {
      label: 'l3',
      status: 's1',
      synopsis: 'Mara counts what the family has stored. Not enough for a closed winter.',
    },
    '',
  );

  const ch2 = addTo(p, 'folder', 'Chapter 2: The Causeway', draftId, {
    label: 'l2',
    synopsis: 'Mara decides to take one last load out before the closing.',
  });
  addTo(
    p,
    'text',
    'Loading in the dark',
    ch2,
    {
      label: 'l3',
      status: 's1',
      synopsis: 'Tobin refuses to come. Mara loads the cart alone.',
    },
    '',
  );
  addTo(
    p,
    'text',
    'The tide table',
    ch2,
    {
      label: 'l4',
      status: 's1',
      synopsis: 'Idea: the tide tables are wrong on purpose. Who benefits?',
    },
    '',
  );

  const characters = addTo(p, 'folder', 'Characters', null, { include: false });
  const places = addTo(p, 'folder', 'Places', null, { include: false });
  addTo(
    p,
    'text',
    'Mara Quill',
    characters,
    {
      label: 'l5',
      include: false,
      synopsis: 'Twenty-four. Salt worker. Stubborn, careful with numbers, careless with people.',
    },
    MARA_SHEET,
  );
  addTo(
    p,
    'text',
    'Tobin Quill',
    characters,
    {
      label: 'l5',
      include: false,
      synopsis: 'Nineteen. Mara’s brother. Wants to leave on the last wagon.',
    },
    CHARACTER_SHEET,
  );
  addTo(
    p,
    'text',
    'The salt pans',
    places,
    {
      include: false,
      synopsis: 'Clay-walled evaporation pans on the tidal flats.',
    },
    PLACE_SHEET,
  );
  addTo(
    p,
    'text',
    'Start here',
    researchId,
    {
      label: 'l5',
      include: false,
      synopsis: 'A two-minute tour of how Larkpage works.',
    },
    START_HERE,
  );
  p.meta.top.splice(1, 0, characters, places);
  return p;
}
