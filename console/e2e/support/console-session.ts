import fs from 'node:fs';
import path from 'node:path';
import { expect, type TestContext } from 'vitest';
import type { Page } from 'playwright-core';
import { hostedBrowser, OFFLINE_TITLE, pageFetch } from './browser';
import { REPO_ROOT, waitFor } from './standin';
import { unstyledClasses } from './styles';
import type { RunningHost } from './test-host';

// A console page online through the test host, with the stand-in started the way the start
// button starts it, screenshots per theme and the stand-in's own controls at hand.

export const SCREENSHOTS = path.join(REPO_ROOT, 'artifacts', 'screenshots');
export const VIEWPORT = { width: 1280, height: 820 };
export type Theme = 'dark' | 'light';

export interface OnlineConsole {
  host: RunningHost;
  page: Page;
  pageErrors: string[];
  /** Saves artifacts/screenshots/<group>-<theme>-<step>.png. */
  shoot(step: string): Promise<void>;
  /** A request to the API from the page, as the console makes it. */
  api(route: string, method?: string, body?: unknown): Promise<{ status: number; body: Record<string, unknown> }>;
  /** Creates a task through the API and returns its id. */
  createTask(prompt: string, extra?: Record<string, unknown>): Promise<string>;
  /** One beat of a task's scripted run (for a stand-in started with PELKROW_STANDIN_STEP_MS=0). */
  advance(taskId: string, beats?: number): Promise<void>;
  /** Classes on the page that no style rule names. */
  unstyled(): Promise<string[]>;
}

function appearanceScript(theme: Theme) {
  return `try { localStorage.setItem('pelkrow.appearance', JSON.stringify({ appearance: '${theme}', followSystem: false })); } catch {}`;
}

/** Registers the clean-up; call at module level. */
export function onlineConsole(group: string) {
  const openHostedPage = hostedBrowser();
  return async (ctx: TestContext, theme: Theme, hostEnv: Record<string, string> = {}): Promise<OnlineConsole> => {
    const { host, page, pageErrors } = await openHostedPage(ctx, { viewport: VIEWPORT, initScript: appearanceScript(theme), hostEnv });
    fs.mkdirSync(SCREENSHOTS, { recursive: true });
    expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
    await page.goto(`${host.origin}/`);
    await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
    const api = (route: string, method = 'GET', body?: unknown) =>
      pageFetch(page, route, { method, body, headers: { authorization: 'Bearer own-stubs' } });
    const started = await api('/__pelkrow/shell/supervisor/start', 'POST');
    expect(started.status, JSON.stringify(started.body)).toBe(202);
    await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 30_000 });
    await expect.poll(() => page.getByLabel('Status line').textContent(), { timeout: 15_000 }).toContain('connected');
    const discovery = () => JSON.parse(fs.readFileSync(path.join(host.home, 'supervisor.json'), 'utf8')) as { url: string };
    const token = fs.readFileSync(path.join(host.home, 'token'), 'utf8').trim();
    return {
      host,
      page,
      pageErrors,
      shoot: (step) => page.screenshot({ path: path.join(SCREENSHOTS, `${group}-${theme}-${step}.png`) }).then(() => {}),
      api,
      async createTask(prompt, extra = {}) {
        const created = await api('/api/v1/tasks', 'POST', { prompt, repo: 'standin/demo', ...extra });
        expect(created.status, JSON.stringify(created.body)).toBe(200);
        return created.body.id as string;
      },
      async advance(taskId, beats = 1) {
        for (let i = 0; i < beats; i++) {
          const answer = await fetch(`${discovery().url}/__standin/tasks/${encodeURIComponent(taskId)}/advance`, {
            method: 'POST',
            headers: { authorization: `Bearer ${token}` },
          });
          expect(answer.status).toBe(200);
        }
      },
      unstyled: () => unstyledClasses(page),
    };
  };
}

/** The pending approval of a task, once there is one. */
export async function pendingApproval(console: OnlineConsole, taskId: string): Promise<{ id: string; status: string; reason: string | null }> {
  return waitFor(
    'the task to ask for approval',
    async () => {
      const { body } = await console.api('/api/v1/approvals');
      const list = body.approvals as { id: string; taskId: string; status: string; reason: string | null }[];
      return list.find((entry) => entry.taskId === taskId && entry.status === 'pending');
    },
    20_000,
  );
}

export async function approvalStatus(console: OnlineConsole, id: string): Promise<{ status: string; reason: string | null }> {
  const { body } = await console.api('/api/v1/approvals');
  const list = body.approvals as { id: string; status: string; reason: string | null }[];
  return list.find((entry) => entry.id === id)!;
}
