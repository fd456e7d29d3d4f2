/**
 * Smart typography: straight quotes, double hyphens and friends become typographic characters
 * as they are typed. One table, tried in order; the first rule that matches at the caret wins.
 * Backspace straight after a replacement gives back what was typed (the engine's input-rule undo).
 */
import { Extension, textInputRule, type Editor, type InputRule } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';

/** One replacement: a pattern ending at the caret and what it becomes. */
export interface TypographyRule {
  name: string;
  /** Matched against the block's text before the caret plus the typed character. When it has a group, only the group is replaced. */
  find: RegExp;
  replace: string;
}

// Looked behind rather than matched: a match that takes in a line break is never applied, the
// engine reading the break as no character where the text before the caret has it as a line feed.
const OPENS_QUOTE = '(?<=^|[\\s{[(<\'"\\u2018\\u201C])';

/** The replacements, in the order they are tried. */
export const TYPOGRAPHY_RULES: readonly TypographyRule[] = [
  { name: 'emDash', find: /--$/, replace: '\u2014' },
  { name: 'ellipsis', find: /\.\.\.$/, replace: '\u2026' },
  { name: 'openDoubleQuote', find: new RegExp(OPENS_QUOTE + '(")$'), replace: '\u201C' },
  { name: 'closeDoubleQuote', find: /"$/, replace: '\u201D' },
  { name: 'openSingleQuote', find: new RegExp(OPENS_QUOTE + "(')$"), replace: '\u2018' },
  { name: 'closeSingleQuote', find: /'$/, replace: '\u2019' },
  { name: 'leftArrow', find: /<-$/, replace: '\u2190' },
  { name: 'rightArrow', find: /->$/, replace: '\u2192' },
  { name: 'copyright', find: /\(c\)$/, replace: '\u00A9' },
  { name: 'trademark', find: /\(tm\)$/, replace: '\u2122' },
  { name: 'servicemark', find: /\(sm\)$/, replace: '\u2120' },
  { name: 'registered', find: /\(r\)$/, replace: '\u00AE' },
  { name: 'oneHalf', find: /(?<=^|\s)(1\/2)\s$/, replace: '\u00BD' },
  { name: 'plusMinus', find: /\+\/-$/, replace: '\u00B1' },
  { name: 'notEqual', find: /!=$/, replace: '\u2260' },
  { name: 'laquo', find: /<<$/, replace: '\u00AB' },
  { name: 'raquo', find: />>$/, replace: '\u00BB' },
  { name: 'multiplication', find: /\d+\s?([*x])\s?\d+$/, replace: '\u00D7' },
  { name: 'superscriptTwo', find: /\^2$/, replace: '\u00B2' },
  { name: 'superscriptThree', find: /\^3$/, replace: '\u00B3' },
  { name: 'oneQuarter', find: /(?<=^|\s)(1\/4)\s$/, replace: '\u00BC' },
  { name: 'threeQuarters', find: /(?<=^|\s)(3\/4)\s$/, replace: '\u00BE' },
];

/** The replacements as the engine's input rules, in table order. */
export function typographyInputRules(rules: readonly TypographyRule[] = TYPOGRAPHY_RULES): InputRule[] {
  return rules.map((rule) => textInputRule({ find: rule.find, replace: rule.replace }));
}

/** How much of the block before the caret the rules look at. */
const LOOK_BEHIND = 500;

/**
 * Enter as the whitespace of a rule (the fractions): makes the replacement and lets Enter go on to
 * split the block. Left to the input rules, the line end would be inserted as text instead.
 */
function replaceBeforeEnter(editor: Editor): boolean {
  const { state, view } = editor;
  const $cursor = state.selection instanceof TextSelection ? state.selection.$cursor : null;
  if (!$cursor || view.composing) return false;
  const offset = $cursor.parentOffset;
  const start = Math.max(0, offset - LOOK_BEHIND);
  const before = $cursor.parent.textBetween(start, offset, undefined, '\n') + '\n';
  for (const rule of TYPOGRAPHY_RULES) {
    const match = rule.find.exec(before);
    if (!match) continue;
    // Only the rules that end in whitespace can match here, and they replace their group.
    if (match[1] === undefined) return false;
    const from = $cursor.pos - (before.length - 1 - (match.index + match[0].lastIndexOf(match[1])));
    view.dispatch(state.tr.insertText(rule.replace, from, from + match[1].length));
    return false;
  }
  return false;
}

/** Smart typography; runs before the structural shorthand. */
export const SmartTypography = Extension.create({
  name: 'smartTypography',
  priority: 1100,
  addInputRules() {
    return typographyInputRules();
  },
  addKeyboardShortcuts() {
    // Returns false so that the input rules and then the block split still see the key.
    return { Enter: ({ editor }) => replaceBeforeEnter(editor) };
  },
});
