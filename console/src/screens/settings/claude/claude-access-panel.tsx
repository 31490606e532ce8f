// The Claude access panel: how the default account reaches Claude (off, subscription or API
// key), its login or key, model and effort, the restart that applies a change, and the windows.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useDraft, useKeyedAction, useUserWork, workKey } from '../../../store';
import type { ApiClient } from '../../../api';
import { Badge, Spinner } from '../../../look/kit';
import type { ClaudeLoginStatus, ClaudeSettings, ClaudeSettingMode, ClaudeSettingsUpdate } from '../../../records';
import { failureText, OutsideText } from '../../../shared';
import { ClaudeApiKeyPanel } from './claude-api-key-panel';
import { ClaudeLoginPanel } from './claude-login-panel';
import { claudeModeLabel, claudeModes, isSettingMode, presetNote } from './claude-model';
import { CLAUDE_MODEL_DRAFT, ClaudeModelForm } from './claude-model-form';
import { ClaudeWindows } from './claude-windows';
import { RestartBanner } from './restart-banner';
import { startRestartWait, SUPERVISOR_RESTART, useAfterRestart } from './wait-for-restart';

export interface ClaudeAccessState {
  access: ClaudeSettings;
  status: ClaudeLoginStatus | null;
}

export interface ClaudeAccessPanelProps {
  api: ApiClient;
  /** Called with the access and login status whenever either changes. */
  onChange?: (state: ClaudeAccessState) => void;
  headingLevel?: 2 | 3;
}

type Busy = `mode:${ClaudeSettingMode}` | 'model' | 'restart' | null;

const CLAUDE_SAVE = workKey('settings', 'claude', 'save');
const CLAUDE_SAVING = workKey('settings', 'claude', 'saving');

export function ClaudeAccessPanel({ api, onChange, headingLevel = 2 }: ClaudeAccessPanelProps) {
  const Heading = headingLevel === 2 ? 'h2' : 'h3';
  const Sub = headingLevel === 2 ? 'h3' : 'h4';
  const [access, setAccess] = useState<ClaudeSettings | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [status, setStatus] = useState<ClaudeLoginStatus | null>(null);
  const [checking, setChecking] = useState(false);
  const [checkError, setCheckError] = useState<string | null>(null);
  const work = useUserWork();
  const saving = useKeyedAction(CLAUDE_SAVE, 'Save the Claude settings');
  // Which save is out, so the spinner sits by it in every view of the panel.
  const [savingWhat, setSavingWhat] = useDraft<Busy>(CLAUDE_SAVING, null);
  const busy: Busy = saving.busy ? savingWhat : null;
  const restart = useKeyedAction(SUPERVISOR_RESTART, 'Restart the Supervisor');
  const error = saving.error ?? restart.error;
  // Switching to an API key opens the key's form: it stays open, with what was typed, until done.
  const [switching, setSwitching] = useDraft(workKey('settings', 'claude', 'switching'), false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    api.getClaude().then(
      (answer) => mounted.current && setAccess(answer),
      (caught: unknown) => mounted.current && setLoadError(failureText(caught)),
    );
  }, [api]);

  const subscriptionRunning = access?.current.mode === 'subscription';
  // Every check and every status handed up counts one round: an answer from an older round
  // never replaces a newer status.
  const statusRound = useRef(0);
  const check = useCallback(() => {
    const mine = ++statusRound.current;
    setChecking(true);
    setCheckError(null);
    api.claudeStatus().then(
      (answer) => {
        if (!mounted.current || mine !== statusRound.current) return;
        setStatus(answer);
        setChecking(false);
      },
      (caught: unknown) => {
        if (!mounted.current || mine !== statusRound.current) return;
        setCheckError(failureText(caught));
        setChecking(false);
      },
    );
  }, [api]);
  useEffect(() => {
    if (subscriptionRunning) check();
    else setStatus(null);
  }, [subscriptionRunning, check]);

  const onChangeRef = useRef(onChange);
  useEffect(() => {
    onChangeRef.current = onChange;
  });
  useEffect(() => {
    if (access !== null) onChangeRef.current?.({ access, status });
  }, [access, status]);

  const reread = useCallback(() => {
    api.getClaude().then((answer) => mounted.current && setAccess(answer), () => undefined);
  }, [api]);
  const restarting = useAfterRestart(reread);

  const save = (update: ClaudeSettingsUpdate, mark: Exclude<Busy, null>) => {
    setSavingWhat(mark);
    restart.setError(null);
    saving.run(
      () => api.saveClaude({ ...update, restart: true }),
      (answer) => {
        if (mounted.current) setAccess(answer);
        if (mark === 'model') work.clearDrafts(`${CLAUDE_MODEL_DRAFT}/`);
        // The wait belongs to the user's work: it runs on, and ends, with the panel gone.
        if (answer.canRestart && answer.restartRequired) startRestartWait(work, () => api.getClaude());
      },
    );
  };

  if (access === null) {
    return (
      <section className="claude-settings" aria-label="Claude">
        <Heading>Claude</Heading>
        {loadError !== null ? (
          <p className="claude-settings__error" role="alert">
            Could not read the Claude settings: {loadError}
          </p>
        ) : (
          <Spinner label="Reading the Claude settings" />
        )}
      </section>
    );
  }

  const choose = (mode: ClaudeSettingMode) => {
    if (mode === access.next.mode && !switching) return;
    if (mode === 'api_key' && !access.apiKey.stored) {
      setSwitching(true);
      return;
    }
    setSwitching(false);
    if (mode === access.next.mode) return;
    void save({ mode }, `mode:${mode}`);
  };
  const shownMode = switching ? 'api_key' : access.next.mode;
  const running = access.current.mode;
  const next = access.next.mode;
  const savingMode = busy !== null && busy.startsWith('mode:');
  const note = presetNote(next, access.preset);
  const locked = busy !== null || restarting;

  return (
    <section className="claude-settings" aria-label="Claude">
      <Heading>Claude</Heading>
      <p className="muted">
        How Pelkrow reaches Claude for planning, unblocking and final review. Everything else can run on your local models.
      </p>
      <fieldset className="preset-list claude-settings__modes">
        <legend className="setting__label">Claude access</legend>
        {claudeModes.map((mode) => (
          <label key={mode.value} className="preset-option">
            <input
              type="radio"
              name="claude-mode"
              value={mode.value}
              checked={shownMode === mode.value}
              disabled={locked}
              onChange={() => choose(mode.value)}
            />
            <span className="preset-option__label">{mode.label}</span>
            <span className="preset-option__description">{mode.description}</span>
          </label>
        ))}
      </fieldset>
      <p className="setting__status">
        Running: {claudeModeLabel(running)}
        {!isSettingMode(running) ? <span> set in config.toml</span> : null}
        {next !== running ? <Badge tone="warning">{claudeModeLabel(next)} after the Supervisor restarts</Badge> : null}
        {savingMode ? <Spinner label="Saving" /> : null}
      </p>
      {restarting || (access.restartRequired && busy === null) ? (
        <RestartBanner
          restarting={restarting}
          canRestart={access.canRestart}
          busy={locked}
          onRestart={() => void save({}, 'restart')}
        />
      ) : null}
      {note !== null ? <p className={`claude-settings__note tone-${note.tone}`}>{note.text}</p> : null}
      {error !== null ? (
        <p className="claude-settings__error" role="alert">
          <OutsideText as="span" text={error} />
        </p>
      ) : null}
      {running === 'subscription' || next === 'subscription' ? (
        <ClaudeLoginPanel
          api={api}
          access={access}
          status={status}
          checking={checking}
          checkError={checkError}
          onCheck={check}
          onStatus={(answer) => {
            statusRound.current++;
            setChecking(false);
            setStatus(answer);
            api.getClaude().then((fresh) => mounted.current && setAccess(fresh), () => undefined);
          }}
          Heading={Sub}
        />
      ) : null}
      {switching || running === 'api_key' || next === 'api_key' ? (
        <ClaudeApiKeyPanel
          api={api}
          access={access}
          switching={switching}
          busy={locked}
          Heading={Sub}
          onAccess={setAccess}
          onStoredForSwitch={() => {
            setSwitching(false);
            void save({ mode: 'api_key' }, 'mode:api_key');
          }}
          onCancelSwitch={() => setSwitching(false)}
        />
      ) : null}
      <ClaudeModelForm
        access={access}
        saving={busy === 'model'}
        locked={locked}
        Heading={Sub}
        onSave={(update) => void save(update, 'model')}
      />
      <ClaudeWindows />
    </section>
  );
}
