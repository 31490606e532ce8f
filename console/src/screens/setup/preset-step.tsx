import { useEffect, useId, useState } from 'react';
import type { ApiClient } from '../../api';
import type { Preset, SettingsState } from '../../records';
import { Badge, Button, Spinner } from '../../look';
import { ErrorLine, useLoader } from '../../shared';
import { useKeyedAction, workKey } from '../../store';
import { effectiveSettings, presetOptions } from '../settings/settings-model';
import { OutsideText } from '../../shared/outside-text';

const HEADROOM_DEFAULT = 60;
const HEADROOM_MIN = 10;
const HEADROOM_STEP = 5;

/** A stored headroom on the slider's own scale: the value shown is the value saved. */
export function snapHeadroom(percent: number): number {
  return Math.min(100, Math.max(HEADROOM_MIN, Math.round(percent / HEADROOM_STEP) * HEADROOM_STEP));
}

/** The preset and the Claude headroom that the next start will use, per key saved over running. */
export function presetStart(state: SettingsState): { preset: Preset; headroom: number } {
  const effective = effectiveSettings(state);
  const preset = presetOptions.find((option) => option.value === effective.preset)?.value ?? 'balanced';
  const stored = effective['claude.headroom_percent'];
  const headroom = typeof stored === 'number' && Number.isFinite(stored) ? snapHeadroom(stored) : HEADROOM_DEFAULT;
  return { preset, headroom };
}

export function PresetStep({ api, onContinue }: { api: ApiClient; onContinue: () => void }) {
  const loaded = useLoader(() => api.getSettings());
  const id = useId();
  const [preset, setPreset] = useState<Preset | null>(null);
  const [headroom, setHeadroom] = useState(HEADROOM_DEFAULT);
  const { busy: saving, error, run } = useKeyedAction(workKey('setup', 'preset', 'save'), 'Save the preset');
  const [saved, setSaved] = useState(false);
  useEffect(() => {
    if (loaded.data === undefined || preset !== null) return;
    const start = presetStart(loaded.data);
    setPreset(start.preset);
    setHeadroom(start.headroom);
  }, [loaded.data, preset]);

  if (loaded.data === undefined || preset === null) {
    return loaded.error !== null ? (
      <p role="alert" className="tone-danger">
        Could not load the settings: <OutsideText as="span" text={loaded.error} />
      </p>
    ) : (
      <Spinner label="Loading settings" />
    );
  }
  const save = (event: React.FormEvent) => {
    event.preventDefault();
    if (saved) {
      onContinue();
      return;
    }
    run(() => api.saveSettings({ preset, claude: { headroom_percent: headroom } }), () => setSaved(true));
  };
  return (
    <form className="setup__step-body" aria-label="Preset and headroom" noValidate onSubmit={save}>
      <fieldset disabled={saving}>
        <legend>Preset</legend>
        {presetOptions.map((option) => (
          <label key={option.value} className="setting">
            <input
              type="radio"
              name={`${id}-preset`}
              value={option.value}
              checked={preset === option.value}
              onChange={() => {
                setPreset(option.value);
                setSaved(false);
              }}
            />{' '}
            <strong>{option.label}</strong> <span className="setting__help">{option.description}</span>
          </label>
        ))}
      </fieldset>
      <label htmlFor={`${id}-headroom`}>Claude headroom: {headroom}%</label>
      <input
        id={`${id}-headroom`}
        type="range"
        min={HEADROOM_MIN}
        max={100}
        step={HEADROOM_STEP}
        value={headroom}
        disabled={saving}
        onChange={(e) => {
          setHeadroom(Number(e.target.value));
          setSaved(false);
        }}
      />
      <p className="setting__help">The share of each Claude usage window Pelkrow may use; the rest stays yours.</p>
      <ErrorLine message={error} />
      <div className="setup__footer">
        {saved ? (
          <span>
            <Badge tone="success">Saved</Badge> It applies when the Supervisor restarts.
          </span>
        ) : null}
        <Button type="submit" variant={saved ? 'primary' : 'secondary'} disabled={saving}>
          {saving ? 'Saving…' : saved ? 'Continue' : 'Save'}
        </Button>
      </div>
    </form>
  );
}
