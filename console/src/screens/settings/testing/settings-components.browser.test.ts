// The Claude panels and the extensions panel in Chromium against an API whose answers arrive
// when the test says: late answers, failed checks and clicks while a reload is still out.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { CHROMIUM } from '../../../look/testing/chromium';
import { browserSuite } from '../../../look/testing/browser-suite';
import { claudeAccess, installedExtension, loginStatus, mcpServer, pendingExtension } from './fixtures';

describe.skipIf(!existsSync(CHROMIUM))('settings panels in Chromium', () => {
  const suite = browserSuite(fileURLToPath(new URL('./settings-components-page.tsx', import.meta.url)));
  let page: Page;

  async function open(panel: 'access' | 'accountLogin' | 'extensions' | 'mcp') {
    page = await suite.newPage('http://settings.test/');
    await page.addScriptTag({ content: suite.built().script });
    await page.evaluate((which) => window.settingsPage!.mount(which), panel);
  }
  const calls = () => page.evaluate(() => window.settingsPage!.calls());
  // Waits for the call to be made, then settles it.
  async function answer(method: string, value: unknown, nth?: number) {
    await expect.poll(async () => (await calls()).filter((name) => name === method).length).toBeGreaterThan(nth ?? 0);
    await page.evaluate(([m, v, n]) => window.settingsPage!.answer(m as string, v, n as number | undefined), [method, value, nth] as const);
  }
  async function fail(method: string, message: string) {
    await expect.poll(async () => (await calls()).includes(method)).toBe(true);
    await page.evaluate(([m, text]) => window.settingsPage!.fail(m, text), [method, message] as const);
  }

  it('locks the model form while the restart wait runs, so a second wait cannot start', async () => {
    await open('access');
    await answer('getClaude', claudeAccess());
    await answer('claudeStatus', loginStatus());
    const form = page.getByRole('form', { name: 'Model and effort' });
    await form.getByRole('combobox').selectOption('high');
    await form.getByRole('button', { name: 'Save model and effort' }).click();
    const saved = claudeAccess({ next: { mode: 'subscription', model: 'claude-sonnet-5', effort: 'high' }, restartRequired: true });
    await answer('saveClaude', saved);
    await page.getByText('Restarting the Supervisor to apply the change…').waitFor();
    await form.getByRole('combobox').selectOption('low');
    expect(await form.getByRole('button', { name: 'Save model and effort' }).isDisabled()).toBe(true);
    expect((await calls()).filter((name) => name === 'saveClaude')).toHaveLength(1);
  });

  it('keeps the newest login status when an older check answers late', async () => {
    await open('access');
    await answer('getClaude', claudeAccess());
    // The first check stays out while the user logs in.
    await expect.poll(async () => (await calls()).includes('claudeStatus')).toBe(true);
    await page.getByRole('button', { name: 'Log in' }).click();
    await answer('startClaudeBrowserLogin', { id: 'l1', url: 'https://claude.ai/oauth/x', expiresAt: '2026-12-17T12:00:00Z' });
    await page.getByLabel('Paste the code the page shows').fill('code-1234');
    await page.getByRole('button', { name: 'Finish login' }).click();
    await answer('submitClaudeCode', loginStatus({ loggedIn: true, email: 'new@example.com' }));
    const section = page.getByRole('region', { name: 'Your Claude login' });
    await expect.poll(() => section.textContent()).toContain('Logged in as new@example.com.');
    await answer('claudeStatus', loginStatus());
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(await section.textContent()).toContain('Logged in as new@example.com.');
    expect(await section.textContent()).not.toContain('Not logged in yet.');
  });

  it('offers to check an account login again after a failed check', async () => {
    await open('accountLogin');
    await fail('claudeAccountStatus', 'The Supervisor is restarting');
    await page.getByRole('button', { name: 'Check again' }).click();
    expect(await page.evaluate(() => window.settingsPage!.errors)).toEqual(['The Supervisor is restarting']);
    await answer('claudeAccountStatus', loginStatus({ loggedIn: true, email: 'team@example.com' }), 1);
    await expect.poll(() => page.locator('#root').textContent()).toContain('Logged in as team@example.com');
  });

  it('keeps the decided card and the notifier locked until the reloaded list is in', async () => {
    await open('extensions');
    await answer('listExtensions', { extensions: [], pending: [pendingExtension()] });
    const card = page.getByRole('article', { name: 'Install @pelkrow/notify-slack 1.0.0' });
    await card.getByRole('button', { name: 'Approve and install' }).click();
    await answer('approveExtension', { ok: true });
    await expect.poll(async () => (await calls()).filter((name) => name === 'listExtensions').length).toBe(2);
    expect(await card.getByRole('button', { name: 'Approve and install' }).isDisabled()).toBe(true);
    expect(await card.getByRole('button', { name: 'Reject' }).isDisabled()).toBe(true);
    await answer('listExtensions', { extensions: [], pending: [] }, 1);
    await card.waitFor({ state: 'detached' });
    expect((await calls()).filter((name) => name === 'approveExtension')).toHaveLength(1);

    // A notifier: locked while its install's reload is out, then while its install waits, and
    // shown done once installed.
    await page.getByRole('tab', { name: 'Add' }).click();
    await page.getByRole('button', { name: 'Add Slack' }).click();
    await answer('installExtension', { pending: pendingExtension(), extension: null });
    await expect.poll(async () => (await calls()).filter((name) => name === 'listExtensions').length).toBe(3);
    await page.getByRole('tab', { name: 'Add' }).click();
    expect(await page.getByRole('button', { name: 'Add Slack' }).isDisabled()).toBe(true);
    await answer('listExtensions', { extensions: [], pending: [pendingExtension()] }, 2);
    await page.getByRole('article', { name: 'Install @pelkrow/notify-slack 1.0.0' }).waitFor();
    expect(await page.getByRole('button', { name: 'Add Slack' }).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Add Discord' }).isDisabled()).toBe(false);
    await page.getByRole('article').getByRole('button', { name: 'Approve and install' }).click();
    await answer('approveExtension', { ok: true }, 1);
    await answer('listExtensions', { extensions: [installedExtension()], pending: [] }, 3);
    await page.getByRole('tab', { name: 'Add' }).click();
    const done = page.getByRole('button', { name: 'Slack ✓' });
    await done.waitFor();
    expect(await done.isDisabled()).toBe(true);
    expect((await calls()).filter((name) => name === 'installExtension')).toHaveLength(1);
  });

  it('shows a failed reload after a decision and never offers the decided card again', async () => {
    await open('extensions');
    await answer('listExtensions', { extensions: [], pending: [pendingExtension()] });
    const card = page.getByRole('article', { name: 'Install @pelkrow/notify-slack 1.0.0' });
    await card.getByRole('button', { name: 'Reject' }).click();
    await answer('rejectExtension', { ok: true });
    await fail('listExtensions', 'The Supervisor is restarting');
    const problem = page.getByRole('alert').filter({ hasText: 'Could not read the extensions again: The Supervisor is restarting' });
    await problem.waitFor();
    expect(await card.getByRole('button', { name: 'Approve and install' }).isDisabled()).toBe(true);
    expect(await card.getByRole('button', { name: 'Reject' }).isDisabled()).toBe(true);
    expect(await card.getByRole('status').textContent()).toBe('Rejected.');
    await problem.getByRole('button', { name: 'Try again' }).click();
    await answer('listExtensions', { extensions: [], pending: [] }, 2);
    await card.waitFor({ state: 'detached' });
    expect((await calls()).filter((name) => name === 'rejectExtension')).toHaveLength(1);
  });

  it('offers Remove only for MCP servers attached with Pelkrow', async () => {
    await open('mcp');
    await answer('listMcpServers', {
      servers: [
        mcpServer({ name: 'mine' }),
        mcpServer({ name: 'from-repo', origin: 'mcp.json', repo: 'acme/app' }),
        mcpServer({ name: 'from-extension', origin: 'extension', extensionId: '@acme/tools' }),
      ],
    });
    const list = page.getByRole('list', { name: 'MCP servers' });
    await list.waitFor();
    const removes = async (name: string) => list.getByRole('listitem', { name }).getByRole('button', { name: 'Remove' }).count();
    expect([await removes('mine'), await removes('from-repo'), await removes('from-extension')]).toEqual([1, 0, 0]);
  });
});
