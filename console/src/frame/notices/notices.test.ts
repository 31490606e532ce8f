import { describe, expect, it, vi } from 'vitest';
import type { AutomationNotice } from '../../store';
import { addToast, makeDesktopNotifier, notificationText, NoticeTracker, type Toast } from './notices';

const LOADED = Date.parse('2026-03-01T12:00:00Z');
const notice = (seq: number, secondsBefore: number, extra: Partial<AutomationNotice> = {}): AutomationNotice => ({
  seq,
  at: new Date(LOADED - secondsBefore * 1000).toISOString(),
  automation: 'invoices',
  runId: null,
  title: `Notice ${seq}`,
  message: 'body',
  ...extra,
});

describe('notices', () => {
  it('hands over fresh notices once, oldest first', () => {
    const tracker = new NoticeTracker(LOADED);
    // Newest first, as the store keeps them.
    const first = [notice(3, -5), notice(2, 9), notice(1, 11)];
    expect(tracker.take(first).map((n) => n.seq)).toEqual([2, 3]);
    expect(tracker.take([notice(4, -20), ...first]).map((n) => n.seq)).toEqual([4]);
    expect(tracker.take(first)).toEqual([]);
  });

  it('makes the notification text', () => {
    expect(notificationText(notice(1, 0, { title: ' \n ', message: '  two\n\nlines ' }))).toEqual({ title: 'invoices', body: 'two lines' });
    const long = `${'a'.repeat(278)} bcd${'e'.repeat(20)}`;
    const { body } = notificationText(notice(1, 0, { message: long }));
    expect(body).toBe(`${'a'.repeat(278)}…`);
    expect(notificationText(notice(1, 0, { title: 'x'.repeat(121) })).title).toHaveLength(120);
    // A title that is markup stays text: nothing here turns it into HTML.
    expect(notificationText(notice(1, 0, { title: '<img src=x onerror=alert(1)>' })).title).toBe('<img src=x onerror=alert(1)>');
  });

  it('keeps the last three toasts', () => {
    let list: Toast[] = [];
    for (let seq = 1; seq <= 5; seq++) list = addToast(list, { notice: notice(seq, 0), title: '', body: '' });
    expect(list.map((toast) => toast.notice.seq)).toEqual([3, 4, 5]);
  });

  it('asks the shell and falls back on anything but success', async () => {
    const text = { title: 'Paid', body: 'Invoice "42" sent' };
    const ok = vi.fn(async () => new Response(null, { status: 204 }));
    expect(await makeDesktopNotifier(ok, () => true).notify(text)).toBe('native');
    expect(ok).toHaveBeenCalledWith('/__pelkrow/shell/notify', {
      method: 'POST',
      headers: { 'content-type': 'application/json', accept: 'application/json' },
      body: '{"title":"Paid","body":"Invoice \\"42\\" sent"}',
    });
    const refused = vi.fn(async () => new Response('{"error":"notifications_unavailable"}', { status: 503 }));
    expect(await makeDesktopNotifier(refused, () => true).notify(text)).toBe('unavailable');
    const down = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    expect(await makeDesktopNotifier(down, () => true).notify(text)).toBe('unavailable');
    const outside = vi.fn();
    expect(await makeDesktopNotifier(outside, () => false).notify(text)).toBe('unavailable');
    expect(outside).not.toHaveBeenCalled();
  });
});
