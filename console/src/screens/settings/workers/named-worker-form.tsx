// Create or edit a named worker: name, type, avatar, per-role models, projects, instructions.
import { useState, type FormEvent } from 'react';
import { Button } from '../../../look/kit';
import type { AgentRole, AvatarColour, NamedWorkerRequest, WorkerType } from '../../../records';
import { agentRoles, avatarColours, roleLabel, validateNamedWorker, type WorkerErrors, type WorkerFormValues } from './worker-model';
import { OutsideText, outsideName } from '../../../shared';

export interface NamedWorkerFormProps {
  title: string;
  initial: WorkerFormValues;
  types: readonly WorkerType[];
  repos: readonly string[];
  editing: boolean;
  onSave: (request: NamedWorkerRequest) => Promise<string | null>;
  onCancel: () => void;
}

function FieldError({ text }: { text: string | undefined }) {
  return text === undefined ? null : (
    <p className="worker-form__error" role="alert">
      {text}
    </p>
  );
}

export function NamedWorkerForm({ title, initial, types, repos, editing, onSave, onCancel }: NamedWorkerFormProps) {
  const [values, setValues] = useState(initial);
  const [errors, setErrors] = useState<WorkerErrors>({});
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const set = (patch: Partial<WorkerFormValues>) => setValues((prev) => ({ ...prev, ...patch }));
  const setModel = (role: AgentRole, part: 'primary' | 'fallback', text: string) =>
    setValues((prev) => {
      const entry = prev.models[role] ?? { primary: '', fallback: '' };
      return { ...prev, models: { ...prev.models, [role]: { ...entry, [part]: text } } };
    });
  const type = types.find((entry) => entry.id === values.type);
  const roles = type === undefined ? agentRoles : [type.role, ...agentRoles.filter((role) => role !== type.role)];
  const modelError = Object.keys(errors).some((key) => key.startsWith('models.'));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const checked = validateNamedWorker(values);
    if ('errors' in checked) {
      setErrors(checked.errors);
      return;
    }
    setErrors({});
    setSaving(true);
    setFailure(null);
    const problem = await onSave(checked.request);
    setSaving(false);
    setFailure(problem);
  };

  return (
    <form className="worker-form" aria-label={title} noValidate onSubmit={(event) => void submit(event)}>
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
      {failure !== null ? (
        <p className="worker-form__error" role="alert">
          {failure}
        </p>
      ) : null}
      <div className="worker-form__actions">
        <Button type="submit" variant="primary" disabled={saving}>
          {saving ? 'Saving…' : editing ? 'Save' : 'Add worker'}
        </Button>
        <Button onClick={onCancel}>Cancel</Button>
      </div>
    </form>
  );
}
