// "Model and effort" of the default Claude account.
import type { FormEvent } from 'react';
import { Button } from '../../../look/kit';
import type { ClaudeSettings, ClaudeSettingsUpdate, Effort } from '../../../records';
import { useDraft, workKey } from '../../../store';
import { settingOptions } from '../settings-model';
import { modelSummary } from './claude-model';
import { SafeName } from '../../../shared/safe-name';

export interface ClaudeModelFormProps {
  access: ClaudeSettings;
  saving: boolean;
  /** Another save or the restart wait runs. */
  locked: boolean;
  Heading: 'h3' | 'h4';
  onSave: (update: ClaudeSettingsUpdate) => void;
}

/** What the user typed, kept until a save of it went through; untouched fields show the next values. */
export const CLAUDE_MODEL_DRAFT = workKey('settings', 'claude', 'model');

export function ClaudeModelForm({ access, saving, locked, Heading, onSave }: ClaudeModelFormProps) {
  const [typedModel, setModel] = useDraft<string | null>(workKey(CLAUDE_MODEL_DRAFT, 'name'), null);
  const [typedEffort, setEffort] = useDraft<string | null>(workKey(CLAUDE_MODEL_DRAFT, 'effort'), null);
  const model = typedModel ?? access.next.model;
  const effort = typedEffort ?? access.next.effort ?? '';
  const trimmed = model.trim();
  const modelChanged = trimmed !== access.next.model;
  const effortChanged = (effort === '' ? null : effort) !== access.next.effort;
  const ready = trimmed !== '' && (modelChanged || effortChanged);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!ready || locked) return;
    const update: ClaudeSettingsUpdate = {};
    if (modelChanged) update.model = trimmed;
    if (effortChanged) update.effort = effort === '' ? null : (effort as Effort);
    onSave(update);
  };
  return (
    <form className="claude-settings__section" aria-label="Model and effort" noValidate onSubmit={submit}>
      <Heading>Model and effort</Heading>
      <p className="muted">Running: <SafeName text={modelSummary(access.current)} /></p>
      <div className="claude-settings__row">
        <label>
          Model <input type="text" value={model} onChange={(event) => setModel(event.target.value)} />
        </label>
        <label>
          Effort{' '}
          <select value={effort} onChange={(event) => setEffort(event.target.value)}>
            {settingOptions['claude.effort'].map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <Button type="submit" variant="primary" disabled={!ready || locked}>
          {saving ? 'Saving…' : 'Save model and effort'}
        </Button>
      </div>
      <p className="setting__help">A role’s own model or effort in config.toml wins.</p>
    </form>
  );
}
