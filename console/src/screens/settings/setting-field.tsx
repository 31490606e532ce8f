// One typed settings field: its control, help, the hint when invalid, and its running value.
import { useId } from 'react';
import { Badge } from '../../look/kit';
import {
  formatSettingValue,
  presetOptions,
  settingHint,
  type HeldText,
  type SettingsField,
  type SettingValue,
} from './settings-model';

export interface SettingFieldProps {
  field: SettingsField;
  held: HeldText;
  invalid: boolean;
  edited: boolean;
  /** The running value; undefined when the running record does not hold the key. */
  running: SettingValue | undefined;
  /** The saved value that waits for a restart, when there is one. */
  pending: SettingValue | undefined;
  onChange: (held: HeldText) => void;
}

function SettingStatus({ field, running, pending, edited }: Pick<SettingFieldProps, 'field' | 'running' | 'pending' | 'edited'>) {
  return (
    <p className="setting__status">
      Running: {formatSettingValue(field.key, running)}
      {pending !== undefined ? <Badge tone="warning">changed, applies after restart</Badge> : null}
      {edited ? <Badge tone="info">edited, not saved</Badge> : null}
    </p>
  );
}

export function SettingField(props: SettingFieldProps) {
  const { field, held, invalid, edited, onChange } = props;
  const id = useId();
  const helpId = `${id}-help`;
  const text = typeof held === 'boolean' ? String(held) : held;
  const className = `setting${edited ? ' setting--edited' : ''}${invalid ? ' setting--invalid' : ''}`;
  const help = field.help !== '' ? (
    <p className="setting__help" id={helpId}>
      {field.help}
    </p>
  ) : null;
  const error = invalid ? (
    <p className="setting__error" role="alert">
      ⚠ {settingHint(field.control)}
    </p>
  ) : null;
  const status = <SettingStatus {...props} />;
  const control = field.control;

  if (control.kind === 'preset') {
    return (
      <fieldset className={`${className} preset-list`}>
        <legend>{field.label}</legend>
        {presetOptions.map((option) => (
          <label key={option.value} className="preset-option">
            <input type="radio" name={id} value={option.value} checked={text === option.value} onChange={() => onChange(option.value)} />
            <span className="preset-option__label">{option.label}</span>
            <span className="preset-option__description">{option.description}</span>
          </label>
        ))}
        {help}
        {error}
        {status}
      </fieldset>
    );
  }
  if (control.kind === 'toggle') {
    return (
      <div className={className}>
        <label className="setting__label">
          <input
            type="checkbox"
            checked={held === true || held === 'true'}
            aria-describedby={help !== null ? helpId : undefined}
            onChange={(event) => onChange(event.target.checked)}
          />{' '}
          {field.label}
        </label>
        {help}
        {status}
      </div>
    );
  }
  const described = help !== null ? helpId : undefined;
  let input;
  if (control.kind === 'select') {
    input = (
      <select id={id} value={text} aria-describedby={described} aria-invalid={invalid} onChange={(event) => onChange(event.target.value)}>
        {text === '' && control.nullable !== true ? <option value="">—</option> : null}
        {control.options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    );
  } else if (control.kind === 'budget') {
    input = (
      <>
        <span className="setting__prefix">$</span>
        <input
          id={id}
          type="text"
          inputMode="decimal"
          placeholder="No limit"
          value={text}
          aria-describedby={described}
          aria-invalid={invalid}
          onChange={(event) => onChange(event.target.value)}
        />
      </>
    );
  } else {
    input = (
      <>
        <input
          id={id}
          type="number"
          min={control.min}
          max={control.max}
          step={1}
          value={text}
          aria-describedby={described}
          aria-invalid={invalid}
          onChange={(event) => onChange(event.target.value)}
        />
        {control.unit !== undefined ? <span className="setting__unit">{control.unit}</span> : null}
      </>
    );
  }
  return (
    <div className={className}>
      <label className="setting__label" htmlFor={id}>
        {field.label}
      </label>
      <div className="setting__control">{input}</div>
      {help}
      {error}
      {status}
    </div>
  );
}
