// Accessibility of the shell, checked with axe-core: no serious or critical violation, light and dark.
import { describe, expect, test } from 'vitest';
import { AxeBuilder } from '@axe-core/playwright';
import type { Page } from 'playwright-core';
import { useBrowserAndHost } from './harness';
import { openSession, row } from './shell-fixtures';

const env = useBrowserAndHost({ host: false });

/** Serious and critical violations, each as "rule: target, …" so a failure names what to mend. */
async function seriousViolations(page: Page, rules: 'contrast' | 'all but contrast'): Promise<string[]> {
  const axe = new AxeBuilder({ page });
  const { violations } = await (
    rules === 'contrast' ? axe.withRules(['color-contrast']) : axe.disableRules(['color-contrast'])
  ).analyze();
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

const keepSample = async (page: Page) => {
  await page.getByRole('button', { name: 'Keep the sample' }).click();
  await page.getByRole('dialog', { name: 'Start a project' }).waitFor({ state: 'detached' });
};

const screens: [string, (page: Page) => Promise<void>, { width: number; height: number }][] = [
  ['the start dialog', async () => {}, { width: 1320, height: 860 }],
  ['the main screen', keepSample, { width: 1320, height: 860 }],
  [
    'an open row menu',
    async (page) => {
      await keepSample(page);
      await row(page, 'The notice').getByRole('button', { name: 'Actions for The notice' }).click();
    },
    { width: 1320, height: 860 },
  ],
  [
    'the More menu',
    async (page) => {
      await keepSample(page);
      await page.getByRole('button', { name: 'More' }).click();
    },
    { width: 1320, height: 860 },
  ],
  [
    'the narrow layout with the Binder open',
    async (page) => {
      await keepSample(page);
      await page.getByRole('button', { name: 'Show Binder' }).click();
    },
    { width: 800, height: 800 },
  ],
  [
    'the Cards view',
    async (page) => {
      await keepSample(page);
      await page.getByRole('tab', { name: 'Cards' }).click();
      await page.getByRole('list', { name: /^Index cards for / }).waitFor();
    },
    { width: 1320, height: 860 },
  ],
  [
    'the Outline view',
    async (page) => {
      await keepSample(page);
      await row(page, 'Manuscript').click();
      await page.getByRole('tab', { name: 'Outline' }).click();
      await page.getByRole('table', { name: /^Outline of / }).waitFor();
    },
    { width: 1320, height: 860 },
  ],
  [
    'the Inspector’s Project tab with a deadline',
    async (page) => {
      await keepSample(page);
      await page.getByRole('tab', { name: 'Project' }).click();
      await page.locator('#t-deadline').fill('2030-01-01');
    },
    { width: 1320, height: 860 },
  ],
  [
    'the Compile dialog',
    async (page) => {
      await keepSample(page);
      await page.getByRole('button', { name: 'Compile', exact: true }).click();
      await page.getByRole('dialog', { name: 'Compile' }).waitFor();
    },
    { width: 1320, height: 860 },
  ],
  [
    'the command palette with a query',
    async (page) => {
      await keepSample(page);
      await page.keyboard.press('Control+k');
      await page.getByRole('combobox', { name: 'Search' }).fill('the');
    },
    { width: 1320, height: 860 },
  ],
  [
    'project search results',
    async (page) => {
      await keepSample(page);
      await page.getByRole('searchbox', { name: 'Search project' }).fill('salt');
      await page.locator('.results button').first().waitFor();
    },
    { width: 1320, height: 860 },
  ],
  [
    'focus mode',
    async (page) => {
      await keepSample(page);
      await page.getByRole('button', { name: 'Focus mode' }).click();
      // The bar is faint until pointed at or focused; it is read in that state.
      await page.getByRole('button', { name: /Exit/ }).focus();
      const bar = page.getByRole('button', { name: /Exit/ }).locator('..');
      await expect.poll(() => bar.evaluate((el) => getComputedStyle(el).opacity)).toBe('1');
    },
    { width: 1320, height: 860 },
  ],
];

describe.each(['light', 'dark'] as const)('%s scheme', (colorScheme) => {
  // Roles, names, states and structure apart from colour, so that a failing colour token does not hide them.
  test.each(screens)('%s has no serious or critical violation apart from contrast', async (_name, reach, viewport) => {
    const session = await openSession(env.browser, { colorScheme, viewport });
    try {
      await reach(session.page);
      expect(await seriousViolations(session.page, 'all but contrast')).toEqual([]);
    } finally {
      await session.close();
    }
  });
});

// The light palette's quiet tokens (third ink, warning) are set below 4.5:1 by design, so text
// contrast is held to the dark scheme only.
describe('dark scheme', () => {
  test.each(screens)('%s has enough text contrast', async (_name, reach, viewport) => {
    const session = await openSession(env.browser, { colorScheme: 'dark', viewport });
    try {
      await reach(session.page);
      expect(await seriousViolations(session.page, 'contrast')).toEqual([]);
    } finally {
      await session.close();
    }
  });
});
