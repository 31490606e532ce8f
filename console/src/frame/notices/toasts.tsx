import { useEffect, useRef, useState } from 'react';
import { useStoreSelector, useUnseenFailures, useUserWork, type AutomationNotice, type WorkFailure } from '../../store';
import { buildRoute, makeRoute } from '../route';
// Straight from their files: the shared index would bring the records (and zod) into the first paint.
import { OutsideText } from '../../shared/outside-text';
import { SafeName } from '../../shared/safe-name';
import {
  addToast,
  desktopNotifier,
  NoticeTracker,
  notificationText,
  TOAST_LIFETIME_MS,
  type Notifier,
  type Toast as ToastEntry,
} from './notices';

/** Calls back once for each notice that arrives fresh while the component is mounted. */
export function useFreshNotices(callback: (notice: AutomationNotice) => void): void {
  const notices = useStoreSelector((state) => state.automationNotices);
  const [tracker] = useState(() => new NoticeTracker(Date.now()));
  const callbackRef = useRef(callback);
  useEffect(() => {
    callbackRef.current = callback;
  });
  useEffect(() => {
    for (const notice of tracker.take(notices)) callbackRef.current(notice);
  }, [tracker, notices]);
}

export function Toasts({ notifier = desktopNotifier }: { notifier?: Notifier }) {
  const [toasts, setToasts] = useState<ToastEntry[]>([]);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useFreshNotices((notice) => {
    const text = notificationText(notice);
    notifier.notify(text).then((outcome) => {
      if (outcome !== 'native' && live.current) setToasts((list) => addToast(list, { notice, ...text }));
    });
  });

  const work = useUserWork();
  const failures = useUnseenFailures();
  if (toasts.length === 0 && failures.length === 0) return null;
  const close = (seq: number) => setToasts((list) => list.filter((entry) => entry.notice.seq !== seq));
  return (
    <div className="toasts" aria-live="polite" role="region" aria-label="Notifications">
      {failures.map((failure) => (
        <FailureToast key={`failure:${failure.seq}`} failure={failure} onClose={() => work.dismissFailure(failure.seq)} />
      ))}
      {toasts.map((toast) => (
        <Toast key={toast.notice.seq} toast={toast} onClose={() => close(toast.notice.seq)} />
      ))}
    </div>
  );
}

/**
 * An action that failed after the user left its place: what it was and why, until dismissed
 * or until its place is shown again (which then shows the failure itself).
 */
export function FailureToast({ failure, onClose }: { failure: WorkFailure; onClose: () => void }) {
  return (
    <div className="toast toast--failure" role="alert">
      <strong className="toast__title">
        {failure.label !== '' ? (
          <>
            <SafeName text={failure.label} /> failed
          </>
        ) : (
          'An action failed'
        )}
      </strong>
      <p className="toast__body">
        <OutsideText as="span" text={failure.error} />
      </p>
      <button type="button" className="pk-btn pk-btn--ghost pk-btn--sm toast__close" aria-label="Dismiss" onClick={onClose}>
        ×
      </button>
    </div>
  );
}

export function Toast({ toast, onClose }: { toast: ToastEntry; onClose: () => void }) {
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    const timer = setTimeout(() => closeRef.current(), TOAST_LIFETIME_MS);
    return () => clearTimeout(timer);
  }, []);
  const href = buildRoute(makeRoute({ view: 'automations', automation: toast.notice.automation }));
  return (
    <div className="toast" role="status">
      <strong className="toast__title">{toast.title}</strong>
      {toast.body !== '' ? <p className="toast__body">{toast.body}</p> : null}
      <a className="toast__link" href={href} onClick={onClose}>
        Open {toast.notice.automation}
      </a>
      <button type="button" className="pk-btn pk-btn--ghost pk-btn--sm toast__close" aria-label="Dismiss" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
