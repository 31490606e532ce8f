import { describe, expect, test } from 'vitest';
import { pageFetch } from './support/browser';
import { consolePage } from './support/console-page';

// Models & routing and Usage in headless Chromium behind the shell's test host and the
// stand-in: the preset chooser, adding a model server that answers only with its key (a server
// that never answers first), its background self-test, and the usage charts with their tooltip
// and table.

process.env.PELKROW_STANDIN_QUALIFY_MS = '1500';
process.env.PELKROW_STANDIN_PROBE_WAIT_MS = '300';
const openScreen = consolePage('models');

describe.each(['dark', 'light'] as const)('models and usage in the %s theme', (theme) => {
  test('preset, add a model server with a key, self-test, usage charts', async (ctx) => {
    const { page, pageErrors, shoot, go, unstyled, looseForms } = await openScreen(ctx, theme, { fullPage: true });

    await go('#/models');
    const presets = page.getByRole('radiogroup', { name: 'Preset' });
    await presets.getByRole('radio', { name: /^Balanced/ }).waitFor();
    await expect.poll(() => presets.getByRole('radio', { checked: true }).textContent()).toContain('Balanced · default · in use');
    await presets.getByRole('radio', { name: /^Max quality/ }).click();
    await expect.poll(() => presets.getByRole('radio', { checked: true }).textContent()).toContain('Max quality · in use');
    await expect.poll(() => page.getByRole('heading', { name: /^Roles/ }).textContent()).toContain('max quality');
    await shoot('preset');

    // Every request that carries the typed key: it may go only into the vault.
    const KEY = 'sk-lab-secret-42';
    const carried: string[] = [];
    page.on('request', (request) => {
      if ((request.postData() ?? '').includes(KEY) || request.url().includes(KEY)) carried.push(`${request.method()} ${new URL(request.url()).pathname}`);
    });
    await page.getByRole('button', { name: 'Add a model' }).click();
    const setup = page.getByRole('region', { name: 'Add endpoint' });
    await expect.poll(() => setup.textContent()).toContain('Already added as local');
    // A server that never answers its probe: a clear message, nothing selected, nothing stored.
    const lookup = setup.getByRole('form', { name: 'Paste a URL' });
    await lookup.getByLabel('Or paste a server URL').fill('http://never-answers.lan:8000/v1');
    await lookup.getByRole('button', { name: 'Look up' }).click();
    await expect.poll(() => lookup.getByRole('alert').textContent(), { timeout: 10_000 }).toBe(
      'No answer from never-answers.lan:8000 within 10 seconds',
    );
    expect(await setup.getByRole('form', { name: 'Endpoint' }).count()).toBe(0);

    const secretNames = async () =>
      ((await pageFetch(page, '/api/v1/secrets', { method: 'GET' })).body.secrets as { name: string }[]).map((entry) => entry.name);
    // A server on the network that answers only with its key: without one it says so.
    await lookup.getByLabel('Or paste a server URL').fill('http://192.168.1.20:8001/v1');
    await lookup.getByRole('button', { name: 'Look up' }).click();
    await expect.poll(() => lookup.getByRole('alert').textContent()).toBe('192.168.1.20:8001 answered 401 Unauthorized: it needs an API key');
    // With a key the look-up stores it first; a look-up that fails takes it out again.
    await lookup.getByLabel(/API key, if it needs one/).fill(KEY);
    await lookup.getByLabel('Or paste a server URL').fill('http://192.168.1.20:9999/v1');
    await lookup.getByRole('button', { name: 'Look up' }).click();
    await expect.poll(() => lookup.getByRole('alert').textContent()).toContain('connection refused');
    await expect.poll(secretNames).not.toContain('endpoint-local-2');
    expect(await lookup.getByLabel(/API key, if it needs one/).inputValue()).toBe(KEY);
    await lookup.getByLabel('Or paste a server URL').fill('http://192.168.1.20:8001/v1');
    await lookup.getByRole('button', { name: 'Look up' }).click();
    const endpointForm = setup.getByRole('form', { name: 'Endpoint' });
    await endpointForm.waitFor();
    // Offered under the name its key was stored for.
    expect(await endpointForm.getByLabel('Name').inputValue()).toBe('local-2');
    expect(await secretNames()).toContain('endpoint-local-2');
    expect(await lookup.getByLabel(/API key, if it needs one/).inputValue()).toBe('');

    // Another name with the key typed again. One whose vault secret would overwrite another
    // endpoint's key is refused; a secret already in the vault (set by hand) is replaced only
    // when the user says so.
    await pageFetch(page, '/api/v1/secrets/endpoint-lab-vllm', { method: 'PUT', body: { value: 'set-by-hand' } });
    await lookup.getByLabel(/API key, if it needs one/).fill(KEY);
    await endpointForm.getByLabel('Name').fill('Local');
    await endpointForm.getByText(/is already stored as endpoint-local;/).waitFor();
    expect(await endpointForm.getByRole('button', { name: 'Add endpoint' }).isDisabled()).toBe(true);
    await endpointForm.getByLabel('Name').fill('lab-vllm');
    await shoot('add-endpoint');
    await endpointForm.getByRole('button', { name: 'Add endpoint' }).click();
    const question = page.getByRole('alertdialog', { name: 'Replace the secret endpoint-lab-vllm?' });
    await question.waitFor();
    await shoot('replace-secret');
    await question.getByRole('button', { name: 'Cancel' }).click();
    await question.waitFor({ state: 'detached' });
    expect(carried).not.toContain('PUT /api/v1/secrets/endpoint-lab-vllm');
    // The first add fails after the key is stored: the field is empty, and the retry still names the key.
    let refused = false;
    await page.route('**/api/v1/endpoints', async (route) => {
      if (route.request().method() !== 'POST' || refused) return route.fallback();
      refused = true;
      await route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ error: 'busy', message: 'config.toml is being written' }) });
    });
    await endpointForm.getByRole('button', { name: 'Add endpoint' }).click();
    await question.getByRole('button', { name: 'Replace it' }).click();
    await expect.poll(() => endpointForm.getByRole('alert').textContent()).toBe('config.toml is being written');
    expect(await lookup.getByLabel(/API key, if it needs one/).inputValue()).toBe('');
    await endpointForm.getByRole('button', { name: 'Add endpoint' }).click();
    await expect.poll(() => setup.getByRole('status').textContent()).toContain('Added lab-vllm at http://192.168.1.20:8001/v1');
    // The key went to the vault under the endpoint's own name, the look-up's copy is gone again,
    // and the key went nowhere else.
    await expect.poll(secretNames).not.toContain('endpoint-local-2');
    expect(await secretNames()).toContain('endpoint-lab-vllm');
    expect(carried).toEqual(['PUT /api/v1/secrets/endpoint-local-2', 'PUT /api/v1/secrets/endpoint-local-2', 'PUT /api/v1/secrets/endpoint-lab-vllm']);
    await setup.getByText('Added to config.toml').click();
    expect(await setup.locator('pre').textContent()).toContain('auth = { vault = "endpoint-lab-vllm" }');

    // Its self-test runs in the background and finishes.
    const card = page.getByRole('region', { name: 'Self-test of lab-vllm:Qwen/Qwen3-Coder-30B-A3B-Instruct' });
    await card.waitFor();
    await card.getByRole('list', { name: 'Success rates' }).waitFor({ timeout: 15_000 });
    expect(await card.textContent()).toContain('Tool calls (native)90% (9/10)');
    await expect.poll(() => page.getByRole('listitem', { name: 'lab-vllm' }).textContent()).toContain('self-test 77 · 66k ctx');
    await shoot('self-test');

    // Usage: the charts, a tooltip on hover, 30 days and the table view.
    await go('#/usage');
    const spend = page.getByRole('region', { name: 'Spend per day' });
    await spend.locator('svg').waitFor();
    expect(await spend.locator('svg').getAttribute('aria-label')).toMatch(/^Spend per day over the last 7 days: \$[\d.]+ in total across 6 models; highest on/);
    await page.getByRole('button', { name: '30 days' }).click();
    await expect.poll(() => spend.locator('svg').getAttribute('aria-label')).toMatch(/over the last 30 days/);
    const tokens = page.getByRole('region', { name: 'Tokens per day' });
    // Each chart takes the 30 days when its own answer is in.
    const columns = tokens.locator('rect.chart__column');
    await expect.poll(() => columns.count()).toBe(30);
    // Eight models in the ledger: the five largest by tokens and "Other models".
    const legend = await tokens.locator('.chart__legend-label').allTextContents();
    expect(legend).toHaveLength(6);
    expect(legend[5]).toBe('Other models');
    await columns.nth(29).hover();
    const tooltip = tokens.locator('.chart__tooltip');
    await tooltip.waitFor();
    expect(await tooltip.textContent()).toMatch(/ · [\d.]+[kM]?/);
    await shoot('usage-tooltip');
    await tokens.getByText('Show as table').click();
    expect(await tokens.getByRole('table').locator('tbody tr').count()).toBe(30);
    await page.getByRole('table', { name: 'Usage per model' }).waitFor();
    await shoot('usage-table');

    expect(pageErrors).toEqual([]);
    expect([...unstyled].sort()).toEqual([]);
    expect([...looseForms]).toEqual([]);
  });
});

// A key typed for one server is sent to that server only: choosing another drops it from the
// vault, and so does closing the form without adding.
test('a looked-up key goes to no other server and leaves with the form', async (ctx) => {
  const { page, pageErrors, go } = await openScreen(ctx, 'dark');
  await go('#/models');
  const KEY = 'sk-only-for-8001';
  const carried: string[] = [];
  page.on('request', (request) => {
    if ((request.postData() ?? '').includes(KEY) || request.url().includes(KEY)) carried.push(`${request.method()} ${new URL(request.url()).pathname}`);
  });
  const secretNames = async () =>
    ((await pageFetch(page, '/api/v1/secrets', { method: 'GET' })).body.secrets as { name: string }[]).map((entry) => entry.name);
  const toggle = page.getByRole('button', { name: /^(Add a model|Close)$/ });
  const setup = page.getByRole('region', { name: 'Add endpoint' });
  const lookup = setup.getByRole('form', { name: 'Paste a URL' });
  const endpointForm = setup.getByRole('form', { name: 'Endpoint' });
  const keyedLookUp = async (expectedName: string) => {
    await lookup.getByLabel('Or paste a server URL').fill('http://127.0.0.1:8001/v1');
    await lookup.getByLabel(/API key, if it needs one/).fill(KEY);
    await lookup.getByRole('button', { name: 'Look up' }).click();
    await expect.poll(() => endpointForm.getByLabel('Name').inputValue(), { timeout: 30_000 }).toBe(expectedName);
    expect(await secretNames()).toContain(`endpoint-${expectedName}`);
  };
  const addAs = async (name: string, url: string) => {
    await endpointForm.getByLabel('Name').fill(name);
    await endpointForm.getByRole('button', { name: 'Add endpoint' }).click();
    await expect.poll(() => setup.getByRole('status').textContent(), { timeout: 30_000 }).toContain(`Added ${name} at ${url}`);
    await setup.getByText('Added to config.toml').click();
    return setup.locator('pre').textContent();
  };

  // The detected server that needs no key, chosen after a keyed look-up, is added without the
  // key, even under the name the key was stored for.
  await toggle.click();
  await keyedLookUp('local-2');
  await setup.getByRole('radio', { name: /LM Studio/ }).check();
  await expect.poll(secretNames).not.toContain('endpoint-local-2');
  expect(await addAs('local-2', 'http://127.0.0.1:1234/v1')).not.toContain('auth');
  await toggle.click();

  // So is a server found by a later look-up without a key.
  await toggle.click();
  await keyedLookUp('local-3');
  await lookup.getByLabel('Or paste a server URL').fill('http://127.0.0.1:8000/v1');
  await lookup.getByRole('button', { name: 'Look up' }).click();
  await expect.poll(() => endpointForm.textContent()).toContain('http://127.0.0.1:8000/v1');
  await expect.poll(secretNames).not.toContain('endpoint-local-3');
  expect(await addAs('local-3', 'http://127.0.0.1:8000/v1')).not.toContain('auth');
  await toggle.click();

  // A keyed look-up never added: closing the form takes its key out of the vault.
  await toggle.click();
  await keyedLookUp('local-4');
  await toggle.click();
  await expect.poll(secretNames).not.toContain('endpoint-local-4');

  // The key went into the vault and nowhere else.
  expect(carried).toEqual(['PUT /api/v1/secrets/endpoint-local-2', 'PUT /api/v1/secrets/endpoint-local-3', 'PUT /api/v1/secrets/endpoint-local-4']);
  expect(pageErrors).toEqual([]);
});
