import { expect, test } from 'vitest';
import { hostedBrowser, OFFLINE_TITLE } from './support/browser';
import { unstyledClasses } from './support/styles';

// What the first paint needs comes with the page: the entry script with the modules it
// preloads, the first paint's half of the style sheet and its fonts; the screens' half
// of the sheet follows with the first screen, and the frame needs none of it.

const openHostedPage = hostedBrowser();

test('the page names what the first paint needs, and every file it names is served', async (ctx) => {
  const { host, page } = await openHostedPage(ctx);
  expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
  // The page as served (the live head gains the screens' sheet once a screen loads).
  const head = await page.evaluate(async () =>
    Array.from(
      new DOMParser().parseFromString(await (await fetch('/')).text(), 'text/html').head.querySelectorAll('script, link'),
    ).map((e) => ({
      tag: e.tagName.toLowerCase(),
      rel: e.getAttribute('rel'),
      as: e.getAttribute('as'),
      url: e.getAttribute('src') ?? e.getAttribute('href'),
      inline: e.tagName === 'SCRIPT' && !e.getAttribute('src'),
    })),
  );
  expect(head.filter((e) => e.inline)).toEqual([]);
  const of = (rel: string | null, as: string | null = null) =>
    head.filter((e) => e.rel === rel && e.as === as).map((e) => e.url ?? '');
  expect(head.filter((e) => e.tag === 'script').map((e) => e.url)).toEqual([expect.stringMatching(/^\/assets\/index-.*\.js$/)]);
  expect(of('modulepreload').length).toBeGreaterThanOrEqual(2);
  expect(of('stylesheet')).toEqual([expect.stringMatching(/^\/assets\/index-.*\.css$/)]);
  expect(of('preload', 'font').length).toBeGreaterThanOrEqual(1);
  for (const url of of('preload', 'font')) expect(url).toMatch(/^\/assets\/geist-.*\.woff2$/);

  const served = await page.evaluate(async (urls) => {
    const out: [string, number, string][] = [];
    for (const url of urls) {
      const response = await fetch(url);
      out.push([url, response.status, response.headers.get('content-type') ?? '']);
    }
    return out;
  }, head.map((e) => e.url ?? ''));
  for (const [url, status, type] of served) {
    expect(status, url).toBe(200);
    expect(type, url).not.toMatch(/^text\/html/);
  }

  // The screens' half arrives with the first screen.
  const screenRules = () =>
    page.evaluate(() =>
      Array.from(document.styleSheets)
        .filter((s) => /\/assets\/screens-[^/]*\.css$/.test(s.href ?? ''))
        .map((s) => s.cssRules.length),
    );
  await expect.poll(screenRules, { timeout: 20_000 }).toEqual([expect.any(Number)]);
  expect((await screenRules())[0]).toBeGreaterThan(100);
});

test('the frame paints fully styled without the screens half of the style sheet', async (ctx) => {
  const { host, page, pageErrors } = await openHostedPage(ctx, { viewport: { width: 1280, height: 820 } });
  const heldBack: string[] = [];
  await page.route(/\/assets\/screens-[^/]*\.css$/, (route) => {
    heldBack.push(route.request().url());
    return route.fulfill({ status: 200, contentType: 'text/css', body: '' });
  });
  expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
  await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
  expect(await unstyledClasses(page)).toEqual([]);
  expect(heldBack.length).toBeGreaterThanOrEqual(1); // the first screen asked for it
  expect(pageErrors).toEqual([]);
});

test('the first render finds its faces loaded and the first paint waits for neither zod, the records nor a screen', async (ctx) => {
  // Notes, at the moment the console first puts anything into the root element, which
  // faces of the first paint are ready (the frame's text is laid out right after) and
  // which scripts the page has asked for.
  const initScript = `
    new MutationObserver((_records, observer) => {
      const root = document.getElementById('root');
      if (!root || root.childElementCount === 0) return;
      observer.disconnect();
      const faces = ['Geist Sans', 'Geist Mono'].flatMap((family) =>
        ['400', '500', '600'].map((weight) => weight + ' 1em "' + family + '"'));
      window.__firstRenderFaces = faces.map((face) => [face, document.fonts.check(face)]);
      window.__declaredFaces = Array.from(document.fonts).length;
      window.__firstRenderScripts = performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.endsWith('.js'));
      requestAnimationFrame(() => { window.__firstFrameAt = performance.now(); });
    }).observe(document, { childList: true, subtree: true });`;
  const { host, page, pageErrors } = await openHostedPage(ctx, { initScript });
  expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
  await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
  const seen = await page.evaluate(() => {
    const w = window as unknown as {
      __firstRenderFaces?: [string, boolean][];
      __declaredFaces?: number;
      __firstRenderScripts?: string[];
      __firstFrameAt?: number;
    };
    return {
      faces: w.__firstRenderFaces,
      declared: w.__declaredFaces,
      scripts: w.__firstRenderScripts ?? [],
      loaded: performance.getEntriesByType('resource').map((e) => e.name),
      // Scripts asked for before the first rendered frame.
      beforePaint: performance
        .getEntriesByType('resource')
        .filter((e) => e.startTime < (w.__firstFrameAt ?? 0))
        .map((e) => e.name)
        .filter((n) => n.endsWith('.js')),
    };
  });
  expect(seen.declared).toBeGreaterThan(6);
  expect(seen.faces).toEqual([
    ['400 1em "Geist Sans"', true],
    ['500 1em "Geist Sans"', true],
    ['600 1em "Geist Sans"', true],
    ['400 1em "Geist Mono"', true],
    ['500 1em "Geist Mono"', true],
    ['600 1em "Geist Mono"', true],
  ]);
  // The store's first answers are read with the schemas, so zod arrives once the frame is up.
  expect(seen.scripts.length).toBeGreaterThanOrEqual(2);
  expect(seen.scripts.filter((url) => /\/assets\/zod-[^/]*\.js$/.test(url))).toEqual([]);
  expect(seen.loaded.filter((url) => /\/assets\/zod-[^/]*\.js$/.test(url)).length).toBeGreaterThanOrEqual(1);
  // The first screen's chunk brings zod and the records: it is asked for once the frame is up.
  expect(seen.beforePaint.length).toBeGreaterThanOrEqual(2);
  expect(seen.beforePaint.filter((url) => /\/assets\/(zod|records|conversation)-[^/]*\.js$/.test(url))).toEqual([]);
  expect(pageErrors).toEqual([]);
});
