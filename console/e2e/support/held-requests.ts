import type { Page } from 'playwright-core';

/**
 * Holds the page's requests to a route until the test opens the gate (later ones then pass at
 * once), noting each one's JSON body: the test acts while a request is out.
 */
export async function holdRequests<T>(page: Page, url: string): Promise<{ bodies: T[]; open: () => void }> {
  const bodies: T[] = [];
  let open = () => {};
  const shut = new Promise<void>((resolve) => (open = resolve));
  await page.route(url, async (route) => {
    bodies.push(route.request().postDataJSON() as T);
    await shut;
    await route.continue();
  });
  return { bodies, open: () => open() };
}

/** Lets the page handle an answer it has received before the test looks: two frames pass. */
export function settle(page: Page): Promise<unknown> {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}
