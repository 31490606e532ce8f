// Automation notices: shown once each, as a desktop notification inside the shell or else as a toast.
import type { AutomationNotice } from '../../store';
import { timeOf } from '../../store';
import { collapseSpace, cutText } from '../format';
import { shellMarker, SHELL_NOTIFY_PATH, type ShellFetch } from '../shell';

/** Notices older than this when the page loaded were meant for an earlier page. */
export const FRESH_MS = 10_000;
export const TOASTS_KEPT = 3;
export const TOAST_LIFETIME_MS = 10_000;
const TITLE_MAX = 120;
const BODY_MAX = 280;

export interface NotificationText {
  title: string;
  body: string;
}

export type NotifyOutcome = 'native' | 'unavailable';

export interface Notifier {
  notify: (text: NotificationText) => Promise<NotifyOutcome>;
}

export interface Toast {
  notice: AutomationNotice;
  title: string;
  body: string;
}

export function noticeIsFresh(notice: Pick<AutomationNotice, 'at'>, mountedAt: number): boolean {
  return timeOf(notice.at) >= mountedAt - FRESH_MS;
}

export function notificationText(notice: Pick<AutomationNotice, 'title' | 'message' | 'automation'>): NotificationText {
  const title = collapseSpace(notice.title);
  return {
    title: cutText(title === '' ? notice.automation : title, TITLE_MAX, true),
    body: cutText(collapseSpace(notice.message), BODY_MAX, true),
  };
}

export function makeDesktopNotifier(
  fetchImpl: ShellFetch = (path, init) => fetch(path, init),
  inShell: () => boolean = () => shellMarker() !== null,
): Notifier {
  return {
    async notify(text) {
      if (!inShell()) return 'unavailable';
      try {
        const response = await fetchImpl(SHELL_NOTIFY_PATH, {
          method: 'POST',
          headers: { 'content-type': 'application/json', accept: 'application/json' },
          body: JSON.stringify({ title: text.title, body: text.body }),
        });
        return response.ok ? 'native' : 'unavailable';
      } catch {
        return 'unavailable';
      }
    },
  };
}

export const desktopNotifier: Notifier = makeDesktopNotifier();

/** Hands over each fresh notice once, oldest first, for as long as it lives. */
export class NoticeTracker {
  private readonly seen = new Set<number>();

  constructor(readonly mountedAt: number) {}

  /** The store keeps notices newest first. */
  take(notices: readonly AutomationNotice[]): AutomationNotice[] {
    const fresh: AutomationNotice[] = [];
    for (let i = notices.length - 1; i >= 0; i--) {
      const notice = notices[i];
      if (this.seen.has(notice.seq)) continue;
      this.seen.add(notice.seq);
      if (noticeIsFresh(notice, this.mountedAt)) fresh.push(notice);
    }
    return fresh;
  }
}

export function addToast(list: readonly Toast[], toast: Toast): Toast[] {
  return [...list.filter((entry) => entry.notice.seq !== toast.notice.seq), toast].slice(-TOASTS_KEPT);
}
