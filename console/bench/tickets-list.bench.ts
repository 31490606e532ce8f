import { it } from 'vitest';
import type { Ticket, TicketList } from '../src/records';
import { consolePage } from '../e2e/support/console-page';

// The tickets list with 2,000 tickets in Chromium behind the test host: the time from the
// route change to the painted list, and from a search keystroke to the next frame (median of
// 5 each). The list answer is served by the page's network layer so that all 2,000 reach the
// screen in one answer. Prints figures beside the goals; asserts nothing.
//   npx vitest run --config bench/vitest.config.ts bench/tickets-list.bench.ts

const TICKETS = 2000;
const ROUNDS = 5;

function ticketList(): TicketList {
  const at = new Date().toISOString();
  const tickets: Ticket[] = Array.from({ length: TICKETS }, (_, i) => ({
    id: `tk-${i}`,
    number: i + 1,
    desk: i % 3 === 0 ? 'internal' : 'support',
    subject: `Customer question number ${i + 1} about an order`,
    status: (['new', 'open', 'pending'] as const)[i % 3]!,
    priority: (['low', 'normal', 'high', 'urgent'] as const)[i % 4]!,
    requester: { contactId: `c-${i}`, name: `Customer ${i}`, email: `c${i}@customer.example` },
    assignee: i % 5 === 0 ? 'owner' : null,
    tags: i % 2 === 0 ? ['billing'] : [],
    mailbox: 'support',
    messageCount: 2,
    pendingReply: i % 7 === 0,
    escalationTaskId: null,
    lastMessageAt: at,
    createdAt: at,
    updatedAt: at,
    erased: false,
  }));
  return {
    tickets,
    desks: [
      { name: 'support', mailbox: 'support', address: 'help@acme.example', repo: null, autoSend: 'off', shadowMatches: 0, autoSendLive: false },
      { name: 'internal', mailbox: null, address: null, repo: null, autoSend: 'off', shadowMatches: 0, autoSendLive: false },
    ],
    assignees: [{ id: 'owner', name: 'You' }],
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const open = consolePage('bench-tickets');

it('tickets list with 2,000 tickets', async (ctx) => {
  const { page, go } = await open(ctx, 'dark');
  const body = JSON.stringify(ticketList());
  await page.route('**/api/v1/tickets?*', (route) => route.fulfill({ status: 200, contentType: 'application/json', body }));
  await page.route('**/api/v1/tickets', (route) => route.fulfill({ status: 200, contentType: 'application/json', body }));

  const routeChange: number[] = [];
  const allRows: number[] = [];
  const fetched: number[] = [];
  for (let round = 0; round <= ROUNDS; round += 1) {
    await go('#/agents');
    await page.getByRole('region', { name: 'Tickets' }).waitFor({ state: 'detached' });
    const took = await page.evaluate(async (count) => {
      const began = performance.now();
      window.location.hash = '#/tickets';
      // Painted: the first frame after rows are in the list; all: every row is in.
      const when = (enough: (rows: number) => boolean) =>
        new Promise<number>((resolve) => {
          const check = () => {
            if (enough(document.querySelectorAll('.tickets__list > li').length)) {
              requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - began), 0));
            } else requestAnimationFrame(check);
          };
          check();
        });
      const painted = await when((rows) => rows > 0);
      const all = await when((rows) => rows === count);
      // The list's own request, from its start to its last byte.
      const answers = performance.getEntriesByType('resource').filter((entry) => entry.name.includes('/api/v1/tickets') && entry.startTime >= began);
      const fetched = answers.length > 0 ? answers[0]!.responseEnd - began : NaN;
      return { painted, all, fetched };
    }, TICKETS);
    // The first round fetches the screen's chunk as well; it is left out of the median.
    if (round > 0) {
      routeChange.push(took.painted);
      allRows.push(took.all);
      fetched.push(took.fetched);
    }
  }

  const keystrokes: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    keystrokes.push(
      await page.evaluate(async (letter) => {
        const input = document.querySelector<HTMLInputElement>('input[aria-label="Search tickets"]')!;
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
        const began = performance.now();
        setValue.call(input, input.value + letter);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        return performance.now() - began;
      }, 'order'[round]!),
    );
  }

  const row = (what: string, values: number[], goal: number) =>
    `${what.padEnd(34)} median ${median(values).toFixed(1).padStart(7)} ms   goal < ${goal} ms   (${values.map((v) => v.toFixed(1)).join(', ')})`;
  console.log(
    [
      `tickets list, ${TICKETS} tickets, headless Chromium, ${ROUNDS} rounds`,
      row('route change to painted list', routeChange, 100),
      row('route change to all 2,000 rows in', allRows, 100),
      `${'  of which the answer arrived'.padEnd(34)} median ${median(fetched).toFixed(1).padStart(7)} ms   (JSON of ${(body.length / 1048576).toFixed(1)} MB, then validated)`,
      row('search keystroke to next frame', keystrokes, 16),
    ].join('\n'),
  );
});
