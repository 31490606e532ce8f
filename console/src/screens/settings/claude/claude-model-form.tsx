// "Model and effort" of the default Claude account.
import { useState, type FormEvent } from 'react';
import { Button } from '../../../look/kit';
import type { ClaudeSettings, ClaudeSettingsUpdate, Effort } from '../../../records';
import { settingOptions } from '../settings-model';
import { modelSummary } from './claude-model';

export interface ClaudeModelFormProps {
  access: ClaudeSettings;
  saving: boolean;
  /** Another save or the restart wait runs. */
  locked: boolean;
  Heading: 'h3' | 'h4';
  onSave: (update: ClaudeSettingsUpdate) => void;
}

/** Keyed by the next model and effort by its parent, so it starts afresh whenever they change. */
export function ClaudeModelForm({ access, saving, locked, Heading, onSave }: ClaudeModelFormProps) {
  const [model, setModel] = useState(access.next.model);
  const [effort, setEffort] = useState<string>(access.next.effort ?? '');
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
      <p className="muted">Running: {modelSummary(access.current)}</p>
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
