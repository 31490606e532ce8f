// The frame's components rendered to markup, without a browser.
import { renderToStaticMarkup } from 'react-dom/server';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import type { StoreState } from '../store';
import { StoreProvider } from '../store';
import { ThemeProvider } from '../look';
import { App } from './app';
import { makeRoute } from './route';
import { Sidebar } from './sidebar/sidebar';
import { StatusLine } from './sidebar/status-line';
import { Toast } from './notices/toasts';
import { fakeStore } from './testing/fake-store';
import { makeTask } from './testing/tasks';

const render = (node: ReactNode, state: Partial<StoreState> = {}) =>
  renderToStaticMarkup(
    <ThemeProvider>
      <StoreProvider store={fakeStore(state)}>{node}</StoreProvider>
    </ThemeProvider>,
  );

const noop = () => {};

describe('frame markup', () => {
  it('shows the offline panel in place of any screen while offline', () => {
    const html = render(<App />, { status: 'offline', error: 'Cannot reach the Pelkrow dev server' });
    expect(html).toContain('aria-label="Supervisor offline"');
    expect(html).toContain('The Supervisor is not running');
    expect(html).toContain('Cannot reach the Pelkrow dev server');
    expect(html).toContain('<nav class="sidebar" aria-label="Sessions">');
    expect(html).toContain('No sessions yet.');
    expect(html).toContain('aria-label="Status line"');
    expect(html).not.toContain('aria-label="Loading Conversation"');
    // Online, the route's screen is fetched on first use: its loading state stands in the main area.
    expect(render(<App />, { status: 'online' })).toContain('aria-label="Loading Conversation"');
  });

  it('marks the selected session only on the conversation, and keeps titles as text', () => {
    const tasks = [makeTask('t1', { title: '<img src=x onerror=alert(1)>' }), makeTask('t2', { repo: 'api', state: 'done' })];
    const props = { onSelect: noop, navigate: noop, onNewTask: noop, onShortcuts: noop };
    const onConversation = render(<Sidebar route={makeRoute({ view: 'conversation', taskId: 't1' })} {...props} />, { tasks });
    expect(onConversation).toContain('session-link session-link--selected');
    expect(onConversation).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(onConversation).not.toContain('<img');
    expect(onConversation).toContain('session-link session-link--done');
    expect(onConversation).toContain('<h2 class="sidebar__repo">web</h2>');
    const onAgents = render(<Sidebar route={makeRoute({ view: 'agents', taskId: 't1' })} {...props} />, { tasks });
    expect(onAgents).not.toContain('session-link--selected');
    expect(onAgents).toContain('side-link side-link--active');
    expect(onAgents).toContain('1 running');
  });

  it('shows the connection, the Claude windows and the session cost', () => {
    const idle = render(<StatusLine task={null} detail={null} />, { status: 'online', streaming: false });
    expect(idle).toContain('pk-dot--warning');
    expect(idle).toContain('reconnecting');
    expect(idle).toContain('Claude idle');
    expect(idle).not.toContain('Session cost');

    const resetAt = new Date(Date.now() + 3_600_000 + 30_000).toISOString();
    const limited = {
      endpoint: 'claude',
      state: 'limited' as const,
      resetAt,
      probeAt: null,
      probeFailures: 0,
      limitedSince: null,
      reason: 'limit' as const,
      usageWindow: 'five_hour',
      utilization: 0.97,
      usageResetAt: null,
      pelkrowShare: 0.4,
      updatedAt: resetAt,
    };
    const task = makeTask('t1');
    const html = render(<StatusLine task={task} detail={null} mode="plan" />, {
      status: 'online',
      streaming: true,
      windows: [limited],
    });
    expect(html).toContain('connected');
    expect(html).toMatch(/Claude paused: usage limit \(Pelkrow 40%\) · resets in 1h 00m/);
    expect(html).not.toContain('97%</');
    // Named by its words, "Plan" and a hidden " mode".
    expect(html).toContain('Plan<span class="pk-sr-only"> mode</span>');
    expect(html).toContain('aria-label="Session cost">$0<');
  });

  it('renders a toast as text with a link to its automation', () => {
    const notice = { seq: 1, at: '2026-01-01T00:00:00Z', automation: 'bills & co', runId: null, title: 't', message: '' };
    const html = renderToStaticMarkup(<Toast toast={{ notice, title: '<b>Paid</b>', body: '' }} onClose={noop} />);
    expect(html).toContain('&lt;b&gt;Paid&lt;/b&gt;');
    expect(html).toContain('href="#/automations/bills%20%26%20co"');
    expect(html).toContain('Open bills &amp; co');
    expect(html).not.toContain('<p');
  });
});
