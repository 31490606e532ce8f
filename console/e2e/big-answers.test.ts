import { expect, test } from 'vitest';
import { consolePage, standinControl } from './support/console-page';

// A screen whose answers run to megabytes (three runs, each with 1 MiB in its reason, its sender
// check and its condition, in the run history and again in the automations list) gets them read
// off the page's thread: the page itself never parses a big body, yet the screen shows it all.

const BIG = 256 * 1024;
// Notes every JSON text the page itself parses and every body it reads whole as JSON.
const WATCH = `
  window.__pageJson = { longest: 0, wholeBodies: [] };
  const parse = JSON.parse;
  JSON.parse = function (text, ...rest) {
    if (typeof text === 'string') window.__pageJson.longest = Math.max(window.__pageJson.longest, text.length);
    return parse.call(this, text, ...rest);
  };
  const json = Response.prototype.json;
  Response.prototype.json = function () {
    window.__pageJson.wholeBodies.push(this.url);
    return json.call(this);
  };
`;

const open = consolePage('big-answers');
const word = (mark: string) => mark + 'AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/'.repeat(27_600);

test('megabytes of run history are read off the page and shown', { timeout: 180_000 }, async (ctx) => {
  const screen = await open(ctx, 'dark', { hostEnv: { PELKROW_STANDIN_STEP_MS: '0' }, initScript: WATCH });
  const { page, host } = screen;
  const listed = await standinControl(host, 'GET', '/api/v1/automations/runs?all=true');
  const { runs } = (await listed.json()) as { runs: { id: string }[] };
  expect(runs.length).toBeGreaterThan(0);
  for (const run of runs) {
    const patched = await standinControl(host, 'PATCH', `/__standin/records/run/${run.id}`, {
      reason: word('REASON-START'),
      gate: { detail: word('GATE-START') },
      conditions: [{ condition: 'subject contains "invoice"', passed: false, detail: word('CONDITION-START') }],
    });
    expect(patched.status).toBe(200);
  }
  await screen.go('#/automations/invoices');
  await page.getByText('GATE-START').first().waitFor({ timeout: 60_000 });
  await page.getByText('REASON-START').first().waitFor({ timeout: 60_000 });
  const seen = await page.evaluate(() => (window as unknown as { __pageJson: { longest: number; wholeBodies: string[] } }).__pageJson);
  expect(seen.wholeBodies).toEqual([]);
  expect(seen.longest).toBeLessThan(BIG);
  await screen.expectClean();
});
