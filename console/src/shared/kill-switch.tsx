import { useCallback, type ReactNode } from 'react';
import type { StopAllState } from '../records';
import { useKeyedAction, usePelkrowStore, useStoreSelector, useWorkBusy, workKey } from '../store';
import { formatClock } from '../frame/format';
import { ConfirmDialog } from './confirm-dialog';
import { sharedState, useSharedState } from './shared-state';

// One question at a time, wherever it was asked from (the header, the menu, the banner, the
// keys); the frame shows it. The request is kept apart from the question: a question closed
// while its request runs (another route, the offline panel) leaves the request to end on its
// own, its failure shown as a notice, and the question can be asked again at once.
const killSwitchQuestion = sharedState<KillSwitchAction | null>(null);

/** The key of the kill switch's request among the user's work. */
export const KILL_SWITCH_KEY = workKey('killswitch');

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
  /** Its request runs now. */
  busy: boolean;
  ask: (action: KillSwitchAction) => void;
  toggle: () => void;
}

export function useKillSwitch(): KillSwitch {
  const store = usePelkrowStore();
  const state = useStoreSelector((s) => s.killSwitch);
  const engaged = state?.engaged ?? false;
  const busy = useWorkBusy(KILL_SWITCH_KEY);

  const ask = useCallback(
    (action: KillSwitchAction) => {
      if (killSwitchQuestion.get(store) !== null) return;
      killSwitchQuestion.set(store, action);
    },
    [store],
  );
  const toggle = useCallback(() => ask(engaged ? 'release' : 'engage'), [ask, engaged]);
  return { engaged, state, busy, ask, toggle };
}

/** The kill switch's question, shown once by the frame for every place that asks it. */
export function KillSwitchDialog(): ReactNode {
  const store = usePelkrowStore();
  const pending = useSharedState(killSwitchQuestion, store);
  if (pending === null) return null;
  return <KillSwitchQuestion pending={pending} />;
}

function KillSwitchQuestion({ pending }: { pending: KillSwitchAction }) {
  const store = usePelkrowStore();
  const label = pending === 'engage' ? killSwitchCopy.button : killSwitchCopy.release;
  // Watched only while the question is open: a failure after it closed becomes a notice.
  const action = useKeyedAction(KILL_SWITCH_KEY, label);
  const close = () => killSwitchQuestion.set(store, null);
  const confirm = () => {
    action.run(() => (pending === 'engage' ? store.engageKillSwitch() : store.releaseKillSwitch()), () => {
      // Only the question it answered: one asked meanwhile stays.
      if (killSwitchQuestion.get(store) === pending) close();
    });
  };
  return (
    <ConfirmDialog
      title={pending === 'engage' ? killSwitchCopy.confirm : killSwitchCopy.releaseConfirm}
      body={pending === 'engage' ? killSwitchCopy.confirmDetail : killSwitchCopy.releaseDetail}
      confirmLabel={pending === 'engage' ? killSwitchCopy.engage : killSwitchCopy.release}
      tone={pending === 'engage' ? 'danger' : 'primary'}
      busy={action.busy}
      error={action.error}
      onConfirm={confirm}
      onCancel={close}
    />
  );
}

function StopGlyph({ className }: { className?: string }) {
  return (
    <svg className={className} width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
      <rect width="10" height="10" rx="2" fill="currentColor" />
    </svg>
  );
}

export function KillSwitchButton({ className }: { className?: string }) {
  const { engaged, toggle } = useKillSwitch();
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
    </>
  );
}

export function StopBanner() {
  const { engaged, state, ask } = useKillSwitch();
  if (!engaged || state === null) return null;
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
    </>
  );
}
