/**
 * Markdown-like shorthand typed at the start of a block (headings, quotes, lists, scene breaks)
 * and around words (bold, italic, strike). The emphasis patterns are shared with paste.
 */
import {
  Extension,
  markInputRule,
  nodeInputRule,
  textblockTypeInputRule,
  wrappingInputRule,
  type InputRule,
} from '@tiptap/core';
import type { MarkType, Node as PMNode } from '@tiptap/pm/model';

// A marker is completed by a space. Enter reaches the rules as a line feed, and must still split
// the block: a "#" alone on a line (a scene marker in many manuscripts) stays as typed.

/** "# " at the very start of a block. */
export const HEADING_1 = /^#[^\S\n]$/;
/** "## " at the very start of a block. */
export const HEADING_2 = /^##[^\S\n]$/;
/** "### " at the very start of a block. */
export const HEADING_3 = /^###[^\S\n]$/;
/** "> " at the start of a block, spaces before it allowed. */
export const QUOTE_MARKER = /^\s*>[^\S\n]$/;
/** "- ", "+ " or "* " at the start of a block, spaces before it allowed. */
export const BULLET_MARKER = /^\s*([-+*])[^\S\n]$/;
/** Digits, a full stop and a space at the very start of a block. */
export const NUMBER_MARKER = /^(\d+)\.[^\S\n]$/;
/** Three hyphens (the first two already an em dash), or three underscores or asterisks and a space. */
export const SCENE_BREAK_MARKER = /^(?:---|\u2014-|___[^\S\n]|\*\*\*[^\S\n])$/;

/** An emphasis shorthand: its pattern when typed (closed at the caret) and when pasted (anywhere). */
export interface EmphasisRule {
  mark: 'bold' | 'italic' | 'strike';
  typed: RegExp;
  pasted: RegExp;
}

// The opening marker stands at the start or after whitespace (looked behind, so that a line
// break before it may count); the enclosed text holds no marker character.
const emphasis = (marker: string, inner: string): string =>
  `(?<=^|\\s)(${marker}(?!\\s+${marker})((?:[^${inner}]+))${marker}(?!\\s+${marker}))`;

/** The emphasis shorthand, bold before italic so that double markers are read first. */
export const EMPHASIS_RULES: readonly EmphasisRule[] = [
  { mark: 'bold', typed: new RegExp(emphasis('\\*\\*', '*') + '$'), pasted: new RegExp(emphasis('\\*\\*', '*'), 'g') },
  { mark: 'bold', typed: new RegExp(emphasis('__', '_') + '$'), pasted: new RegExp(emphasis('__', '_'), 'g') },
  { mark: 'italic', typed: new RegExp(emphasis('\\*', '*') + '$'), pasted: new RegExp(emphasis('\\*', '*'), 'g') },
  { mark: 'italic', typed: new RegExp(emphasis('_', '_') + '$'), pasted: new RegExp(emphasis('_', '_'), 'g') },
  { mark: 'strike', typed: new RegExp(emphasis('~~', '~') + '$'), pasted: new RegExp(emphasis('~~', '~'), 'g') },
];

/** An ordered list typed under another continues it only when its numbering goes on with the number typed. */
function continuesList(match: RegExpMatchArray, list: PMNode): boolean {
  const plain = !list.attrs.type || list.attrs.type === '1';
  return plain && list.childCount + Number(list.attrs.start) === Number(match[1]);
}

/** Structural and emphasis shorthand. */
export const Shorthand = Extension.create({
  name: 'shorthand',
  priority: 1000,
  addInputRules() {
    const { nodes, marks } = this.editor.schema;
    const rules: InputRule[] = [
      textblockTypeInputRule({ find: HEADING_1, type: nodes.heading, getAttributes: { level: 1 } }),
      textblockTypeInputRule({ find: HEADING_2, type: nodes.heading, getAttributes: { level: 2 } }),
      textblockTypeInputRule({ find: HEADING_3, type: nodes.heading, getAttributes: { level: 3 } }),
      wrappingInputRule({ find: QUOTE_MARKER, type: nodes.blockquote }),
      wrappingInputRule({ find: BULLET_MARKER, type: nodes.bulletList }),
      wrappingInputRule({
        find: NUMBER_MARKER,
        type: nodes.orderedList,
        getAttributes: (match) => ({ start: Number(match[1]) }),
        joinPredicate: continuesList,
      }),
      nodeInputRule({ find: SCENE_BREAK_MARKER, type: nodes.horizontalRule }),
    ];
    for (const rule of EMPHASIS_RULES) {
      rules.push(markInputRule({ find: rule.typed, type: marks[rule.mark] as MarkType }));
    }
    return rules;
  },
});
