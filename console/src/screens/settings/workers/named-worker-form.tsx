// Create or edit a named worker: name, type, avatar, per-role models, projects, instructions.
import { useState, type FormEvent } from 'react';
import { Button } from '../../../look/kit';
import { useDraft, useKeyedAction, workKey } from '../../../store';
import type { AgentRole, AvatarColour, NamedWorkerRequest, WorkerType } from '../../../records';
import { agentRoles, avatarColours, roleLabel, validateNamedWorker, type WorkerEdits, type WorkerErrors, type WorkerFormValues } from './worker-model';
import { ErrorLine, outsideName, OutsideText } from '../../../shared';

export interface NamedWorkerFormProps {
  /** Where the form's draft and its save are kept with the user's work. */
  formKey: string;
  title: string;
  /** The worker as the roster has it now; the user's changes are shown over it. */
  initial: WorkerFormValues;
  types: readonly WorkerType[];
  repos: readonly string[];
  editing: boolean;
  /** Starts the save under `formKey`'s save key (nothing when one is out). */
  onSave: (request: NamedWorkerRequest, edits: WorkerEdits) => void;
  onCancel: () => void;
}

function FieldError({ text }: { text: string | undefined }) {
  return text === undefined ? null : (
    <p className="worker-form__error" role="alert">
      {text}
    </p>
  );
}

const NO_EDITS: WorkerEdits = {};

export function NamedWorkerForm({ formKey, title, initial, types, repos, editing, onSave, onCancel }: NamedWorkerFormProps) {
  const [edits, setEdits] = useDraft(formKey, NO_EDITS);
  const saving = useKeyedAction(workKey(formKey, 'save'), editing ? 'Save worker' : 'Add worker');
  const values: WorkerFormValues = { ...initial, ...edits };
  // Check results of the last press: the values themselves are the draft.
  const [errors, setErrors] = useState<WorkerErrors>({});
  const set = (patch: Partial<WorkerFormValues>) => setEdits((prev) => ({ ...prev, ...patch }));
  const setModel = (role: AgentRole, part: 'primary' | 'fallback', text: string) => {
    const entry = values.models[role] ?? { primary: '', fallback: '' };
    set({ models: { ...values.models, [role]: { ...entry, [part]: text } } });
  };
  const type = types.find((entry) => entry.id === values.type);
  const roles = type === undefined ? agentRoles : [type.role, ...agentRoles.filter((role) => role !== type.role)];
  const modelError = Object.keys(errors).some((key) => key.startsWith('models.'));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (saving.busy) return;
    const checked = validateNamedWorker(values);
    if ('errors' in checked) {
      setErrors(checked.errors);
      return;
    }
    setErrors({});
    onSave(checked.request, edits);
  };

  return (
    <form className="worker-form" aria-label={title} noValidate onSubmit={submit}>
      <h3>{title}</h3>
      <label className="worker-form__field">
        Name <input type="text" placeholder="Fixer" value={values.name} onChange={(event) => set({ name: event.target.value })} />
      </label>
      <FieldError text={errors.name} />
      <label className="worker-form__field">
        Type{' '}
        <select value={values.type} onChange={(event) => set({ type: event.target.value })}>
          {types.map((entry) => (
            <option key={`${entry.id}\n${entry.repo ?? ''}`} value={entry.id}>
              {outsideName(entry.repo !== null ? `${entry.name} (${entry.repo})` : entry.name)}
            </option>
          ))}
        </select>
      </label>
      {type !== undefined ? <OutsideText className="setting__help" text={type.description} /> : null}
      <FieldError text={errors.type} />
      <div className="worker-form__field">
        Avatar{' '}
        <input
          type="text"
          aria-label="Avatar glyph"
          maxLength={4}
          placeholder={outsideName(type?.initial ?? 'A')}
          value={values.glyph}
          onChange={(event) => set({ glyph: event.target.value })}
        />{' '}
        <select
          aria-label="Avatar colour"
          value={values.colour ?? ''}
          onChange={(event) => set({ colour: event.target.value === '' ? null : (event.target.value as AvatarColour) })}
        >
          <option value="">Type’s colour</option>
          {avatarColours.map((colour) => (
            <option key={colour} value={colour}>
              {colour}
            </option>
          ))}
        </select>
      </div>
      <details className="worker-form__roles" open={modelError || undefined}>
        <summary>Models (optional)</summary>
        <p className="setting__help">
          Leave a role empty to use the type’s or the configured models. Primary first; fallbacks after, separated by commas.{' '}
          <code>claude@work</code> pins a Claude account.
        </p>
        {roles.map((role) => (
          <div key={role}>
            <div className="worker-form__role-row">
              <span>{roleLabel(role)}</span>
              <input
                type="text"
                aria-label={roleLabel(role)}
                placeholder="endpoint:model or claude"
                value={values.models[role]?.primary ?? ''}
                onChange={(event) => setModel(role, 'primary', event.target.value)}
              />
              <input
                type="text"
                aria-label={`${roleLabel(role)} fallbacks`}
                placeholder="fallbacks"
                value={values.models[role]?.fallback ?? ''}
                onChange={(event) => setModel(role, 'fallback', event.target.value)}
              />
            </div>
            <FieldError text={errors[`models.${role}`]} />
          </div>
        ))}
      </details>
      <fieldset className="worker-form__field preset-list">
        <legend className="setting__label">Projects (none = every project)</legend>
        {repos.map((repo) => (
          <label key={repo}>
            <input
              type="checkbox"
              checked={values.projects.includes(repo)}
              onChange={(event) =>
                set({ projects: event.target.checked ? [...values.projects, repo] : values.projects.filter((entry) => entry !== repo) })
              }
            />{' '}
            {repo}
          </label>
        ))}
      </fieldset>
      <label className="worker-form__field">
        Instructions{' '}
        <textarea
          rows={4}
          maxLength={4000}
          placeholder="Added to its system prompt, after the type’s own"
          value={values.instructions}
          onChange={(event) => set({ instructions: event.target.value })}
        />
      </label>
      <label className="worker-form__field">
        <input type="checkbox" role="switch" checked={values.paused} onChange={(event) => set({ paused: event.target.checked })} /> Start paused
      </label>
      <ErrorLine className="worker-form__error" message={saving.error} />
      <div className="worker-form__actions">
        <Button type="submit" variant="primary" disabled={saving.busy}>
          {saving.busy ? 'Saving…' : editing ? 'Save' : 'Add worker'}
        </Button>
        <Button onClick={onCancel}>Cancel</Button>
      </div>
    </form>
  );
}
