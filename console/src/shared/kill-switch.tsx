import { useCallback, useEffect, useId, type ReactNode } from 'react';
import type { StopAllState } from '../records';
import { usePelkrowStore, useStoreSelector } from '../store';
import { formatClock } from '../frame/format';
import { ConfirmDialog } from './confirm-dialog';
import { failureText } from './failure-text';
import { sharedState, useSharedState } from './shared-state';

interface KillSwitchAsk {
  action: KillSwitchAction | null;
  /** The place that asked shows the dialog; every other place shows none. */
  shownBy: string | null;
  busy: boolean;
  error: string | null;
}

// One question at a time, wherever it was asked from (the header, the menu, the banner, the keys).
const killSwitchAsk = sharedState<KillSwitchAsk>({ action: null, shownBy: null, busy: false, error: null });

export const killSwitchCopy = {
  button: 'Stop all',
  menu: 'Stop all agents',
  banner: 'Everything is stopped: no agent runs and sandboxes are offline',
  status: 'stopped',
  confirm: 'Stop every agent and cut sandbox networking?',
  confirmDetail:
    'Every running agent stops and every sandbox loses its network within seconds. Nothing starts again until you press Start.',
  engage: 'Stop everything',
  release: 'Start',
  releaseConfirm: 'Start again?',
  releaseDetail: 'Agents may run again and sandboxes get their network back.',
} as const;

export function stoppedByText(state: StopAllState): string {
  const parts: string[] = [];
  if (state.by !== null && state.by !== '') parts.push(`by ${state.by}`);
  if (state.engagedAt !== null) parts.push(`at ${formatClock(state.engagedAt)}`);
  return parts.join(' ');
}

export type KillSwitchAction = 'engage' | 'release';

export interface KillSwitch {
  engaged: boolean;
  state: StopAllState | null;
  ask: (action: KillSwitchAction) => void;
  toggle: () => void;
  dialog: ReactNode;
}

export function useKillSwitch(): KillSwitch {
  const store = usePelkrowStore();
  const state = useStoreSelector((s) => s.killSwitch);
  const engaged = state?.engaged ?? false;
  const self = useId();
  const asked = useSharedState(killSwitchAsk, store);
  const pending = asked.shownBy === self ? asked.action : null;
  const { busy, error } = asked;

  const ask = useCallback(
    (action: KillSwitchAction) => {
      if (killSwitchAsk.get(store).action !== null) return;
      killSwitchAsk.set(store, { action, shownBy: self, busy: false, error: null });
    },
    [store, self],
  );
  const toggle = useCallback(() => ask(engaged ? 'release' : 'engage'), [ask, engaged]);
  const close = useCallback(() => killSwitchAsk.set(store, { action: null, shownBy: null, busy: false, error: null }), [store]);

  // A question whose place went away (another screen) is dropped rather than left unanswerable.
  useEffect(
    () => () => {
      if (killSwitchAsk.get(store).shownBy === self && !killSwitchAsk.get(store).busy) close();
    },
    [store, self, close],
  );

  const confirm = () => {
    const current = killSwitchAsk.get(store);
    if (current.action === null || current.busy) return;
    killSwitchAsk.set(store, { ...current, busy: true, error: null });
    const run = current.action === 'engage' ? store.engageKillSwitch() : store.releaseKillSwitch();
    run.then(close, (failure: unknown) =>
      killSwitchAsk.set(store, (now) => ({ ...now, busy: false, error: failureText(failure) })),
    );
  };

  const dialog =
    pending === null ? null : (
      <ConfirmDialog
        title={pending === 'engage' ? killSwitchCopy.confirm : killSwitchCopy.releaseConfirm}
        body={pending === 'engage' ? killSwitchCopy.confirmDetail : killSwitchCopy.releaseDetail}
        confirmLabel={pending === 'engage' ? killSwitchCopy.engage : killSwitchCopy.release}
        tone={pending === 'engage' ? 'danger' : 'primary'}
        busy={busy}
        error={error}
        onConfirm={confirm}
        onCancel={close}
      />
    );
  return { engaged, state, ask, toggle, dialog };
}

function StopGlyph({ className }: { className?: string }) {
  return (
    <svg className={className} width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
      <rect width="10" height="10" rx="2" fill="currentColor" />
    </svg>
  );
}

export function KillSwitchButton({ className }: { className?: string }) {
  const { engaged, toggle, dialog } = useKillSwitch();
  return (
    <>
      {engaged ? (
        <button type="button" className={['pk-btn', 'pk-btn--secondary', className].filter(Boolean).join(' ')} onClick={toggle}>
          Start again
        </button>
      ) : (
        <button
          type="button"
          className={['pk-btn', 'pk-btn--danger', className].filter(Boolean).join(' ')}
          title="Stop every agent and cut sandbox networking (SEC-15)"
          onClick={toggle}
        >
          <StopGlyph /> {killSwitchCopy.button}
        </button>
      )}
      {dialog}
    </>
  );
}

export function StopBanner() {
  const { engaged, state, ask, dialog } = useKillSwitch();
  if (!engaged || state === null) return dialog;
  const by = stoppedByText(state);
  return (
    <>
      <div className="stopbanner" role="alert" aria-label="Stop all">
        <StopGlyph className="stopbanner__glyph" />
        <strong className="stopbanner__text">{killSwitchCopy.banner}</strong>
        {by !== '' ? <span className="stopbanner__by"> · stopped {by}</span> : null}
        <button type="button" className="pk-btn pk-btn--sm stopbanner__release" onClick={() => ask('release')}>
          {killSwitchCopy.release}…
        </button>
      </div>
      {dialog}
    </>
  );
}
