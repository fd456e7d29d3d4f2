/** New-project builders: the skeleton every project starts from, and the Blank and Novel templates. */
import { define } from './dict';
import {
  defaultCompile,
  defaultLabels,
  defaultStatuses,
  defaultTargets,
  newNode,
  type BinderNode,
  type NodeId,
  type NodeType,
  type Project,
} from './records';

/** The character sheet: seven level-2 headings, each with an empty paragraph. */
export const CHARACTER_SHEET =
  '<h2>Role in the story</h2><p></p><h2>Wants</h2><p></p><h2>Needs</h2><p></p><h2>Appearance</h2><p></p>' +
  '<h2>Voice and habits</h2><p></p><h2>Backstory</h2><p></p><h2>Arc</h2><p></p>';

/** The place sheet: four level-2 headings, each with an empty paragraph. */
export const PLACE_SHEET =
  '<h2>Where it is</h2><p></p><h2>What it looks, sounds and smells like</h2><p></p>' +
  '<h2>Who goes there</h2><p></p><h2>What happens here</h2><p></p>';

/** A meta with the three roots and the defaults of a new project, and no texts. */
export function projectSkeleton(title: string, author: string): Project {
  const draft = newNode('draft', 'Manuscript');
  const research = newNode('research', 'Research');
  const trash = newNode('trash', 'Trash');
  const nodes: Record<string, BinderNode> = {};
  for (const n of [draft, research, trash]) define(nodes, n.id, n);
  return {
    meta: {
      version: 1,
      title,
      author,
      created: Date.now(),
      nodes,
      top: [draft.id, research.id, trash.id],
      draftId: draft.id,
      researchId: research.id,
      trashId: trash.id,
      labels: defaultLabels(),
      statuses: defaultStatuses(),
      targets: defaultTargets(),
      compile: defaultCompile(),
    },
    contents: {},
    snaps: {},
  };
}

/**
 * Adds a node to a project under construction: registered in `nodes` and appended to parent's
 * children; with no parent it is left for the caller to place into `top`.
 */
export function addTo(
  project: Project,
  type: NodeType,
  title: string,
  parent: NodeId | null,
  fields: Partial<BinderNode> = {},
  html?: string,
): NodeId {
  const node = newNode(type, title, fields);
  define(project.meta.nodes, node.id, node);
  if (parent !== null) project.meta.nodes[parent].children.push(node.id);
  if (html !== undefined) define(project.contents, node.id, html);
  return node.id;
}

/** The Blank template: the roots, "Chapter 1" and an empty "Scene 1". */
export function blankProject(title = 'Untitled Project', author = ''): Project {
  const p = projectSkeleton(title, author);
  const chapter = addTo(p, 'folder', 'Chapter 1', p.meta.draftId);
  addTo(p, 'text', 'Scene 1', chapter);
  return p;
}

/** The Novel template: a first chapter and scene, and Characters, Places and Notes with their sheets. */
export function novelProject(title = 'Untitled Novel', author = ''): Project {
  const p = projectSkeleton(title, author);
  const chapter = addTo(p, 'folder', 'Chapter 1', p.meta.draftId, { label: 'l2' });
  addTo(p, 'text', 'Scene 1', chapter, { label: 'l3', status: 's1' }, '');
  const characters = addTo(p, 'folder', 'Characters', null, { include: false });
  const places = addTo(p, 'folder', 'Places', null, { include: false });
  const notes = addTo(p, 'folder', 'Notes', null, { include: false });
  p.meta.top.splice(1, 0, characters, places, notes);
  addTo(p, 'text', 'Protagonist', characters, { include: false }, CHARACTER_SHEET);
  addTo(p, 'text', 'Main setting', places, { include: false }, PLACE_SHEET);
  addTo(p, 'text', 'Story idea', notes, { include: false }, '<p>What is this story about, in one sentence?</p>');
  return p;
}
