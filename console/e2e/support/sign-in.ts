import { type Page, type Route } from 'playwright-core';

/**
 * Holds the page's view of a mailbox's next sign-in on its first, waiting answer: the stand-in
 * ends a sign-in a few seconds after it starts, which a loaded machine may pass before the test
 * has looked at the waiting state. Gives the release; from then on the page sees the
 * Supervisor's own answers, and its watch goes on from where it was.
 */
export async function holdSignIn(page: Page, mailbox: string): Promise<() => Promise<void>> {
  const pattern = `**/api/v1/mailboxes/${mailbox}/sign-in**`;
  let waiting: unknown;
  const handler = async (route: Route) => {
    const request = route.request();
    if (request.method() === 'POST' && new URL(request.url()).pathname.endsWith('/sign-in')) {
      const response = await route.fetch();
      waiting = await response.json();
      return route.fulfill({ response, json: waiting });
    }
    if (request.method() === 'GET' && waiting !== undefined) return route.fulfill({ json: waiting });
    return route.fallback();
  };
  await page.route(pattern, handler);
  return () => page.unroute(pattern, handler);
}
