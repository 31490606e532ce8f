// One form over every settings field, kept while the user moves between pages and saved in one
// request: the patch holds only what differs from what the user will have after the next start.
// The edits are a draft of the fields the user changed, kept with the user's work: they outlive
// the hub (the offline panel, another screen), and a reload shows every other field as loaded.
import { useMemo, type FormEvent } from 'react';
import { Button, Spinner } from '../../look/kit';
import type { SettingsState } from '../../records';
import { useDraft, useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { SettingField } from './setting-field';
import { OutsideText } from '../../shared';
import {
  countSettings,
  editsAfterSave,
  effectiveSettings,
  heldTexts,
  isEdited,
  pendingValue,
  readForm,
  settingsPatch,
  settingsSections,
  settingValue,
  type FlatSettings,
  type HeldText,
  type HubEdits,
  type SettingKey,
} from './settings-model';

export interface SettingsFormProps {
  view: SettingsState;
  sections: readonly string[];
  onSaved: (state: SettingsState) => void;
}

export const HUB_EDITS = workKey('settings', 'hub', 'edits');
const HUB_SAVE = workKey('settings', 'hub', 'save');
const NO_EDITS: HubEdits = {};

function onlyKeys(flat: FlatSettings, keys: ReadonlySet<string>): FlatSettings {
  return Object.fromEntries(Object.entries(flat).filter(([key]) => keys.has(key))) as FlatSettings;
}

export function SettingsForm({ view, sections, onSaved }: SettingsFormProps) {
  const store = usePelkrowStore();
  const effective = useMemo(() => effectiveSettings(view), [view]);
  const [edits, setEdits, clearEdits] = useDraft(HUB_EDITS, NO_EDITS);
  const saving = useKeyedAction(HUB_SAVE, 'Save settings');
  // What the user changed wins; every other field shows the view as loaded.
  const held = useMemo(() => ({ ...heldTexts(effective), ...edits }), [effective, edits]);

  const reading = readForm(held, effective);
  const patch = settingsPatch(effective, reading.edited);
  const changes = countSettings(patch);
  const invalidCount = reading.invalid.size;
  const shown = settingsSections.filter((section) => sections.includes(section.id));
  const shownKeys = new Set<string>(shown.flatMap((section) => section.fields.map((field) => field.key)));
  const otherPages = changes - countSettings(settingsPatch(effective, onlyKeys(reading.edited, shownKeys)));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (changes === 0 || invalidCount > 0) return;
    const sent = edits;
    saving.run(
      () => store.saveSettings(patch),
      (answer) => {
        setEdits((current) => editsAfterSave(current, sent));
        onSaved(answer);
      },
    );
  };
  const discard = () => {
    clearEdits();
    saving.setError(null);
  };
  const change = (key: SettingKey, value: HeldText) => setEdits((prev) => ({ ...prev, [key]: value }));

  const hidden = shown.length === 0 && changes === 0 && invalidCount === 0;
  return (
    // Hidden, not unmounted: the held edits live here while the user visits pages without fields.
    <form
      className="settings"
      aria-label="Settings"
      noValidate
      hidden={hidden}
      style={hidden ? { display: 'none' } : undefined}
      onSubmit={submit}
    >
      {shown.map((section) => (
        <section key={section.id} className="settings__section" aria-labelledby={`settings-${section.id}`}>
          <h2 className="settings__section-title" id={`settings-${section.id}`}>
            {section.title}
          </h2>
          {section.intro !== undefined ? <p className="settings__note muted">{section.intro}</p> : null}
          {section.fields.map((field) => (
            <SettingField
              key={field.key}
              field={field}
              held={held[field.key] ?? ''}
              invalid={reading.invalid.has(field.key)}
              edited={isEdited(field.key, reading, effective)}
              running={settingValue(view.current, field.key)}
              pending={pendingValue(view, field.key)}
              onChange={(value) => change(field.key, value)}
            />
          ))}
        </section>
      ))}
      <div className="settings__actions">
        <Button type="submit" variant="primary" disabled={changes === 0 || invalidCount > 0 || saving.busy}>
          {saving.busy ? 'Saving…' : changes === 0 ? 'Save' : `Save ${changes} ${changes === 1 ? 'change' : 'changes'}`}
        </Button>
        <Button onClick={discard} disabled={changes === 0 && invalidCount === 0}>
          Discard edits
        </Button>
        {otherPages > 0 ? <span className="muted">{otherPages} of them on other pages</span> : null}
        {saving.busy ? <Spinner label="Saving settings" /> : null}
        {invalidCount > 0 ? (
          <span className="settings__error">{invalidCount === 1 ? 'Fix the marked field to save.' : 'Fix the marked fields to save.'}</span>
        ) : null}
        {saving.error !== null ? (
          <span className="settings__error" role="alert">
            Not saved: <OutsideText as="span" text={saving.error} />
          </span>
        ) : null}
      </div>
    </form>
  );
}
