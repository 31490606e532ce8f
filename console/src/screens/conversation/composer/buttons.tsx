// The mode chip button and the round action button of the composer and the steering box.
import type { ButtonHTMLAttributes } from 'react';
import type { TaskMode } from '../../../records';
import { keyTexts } from '../../../shared/keys';
import { Glyph } from '../../../shared/glyph';
import { taskModes } from '../../../shared/modes';

export function ModeButton({ mode, onCycle }: { mode: TaskMode; onCycle?: () => void }) {
  const info = taskModes[mode];
  const { shift } = keyTexts();
  return (
    <button
      type="button"
      // Auto-edit is the plain look; the other modes stand out.
      className={mode === 'auto_edit' ? 'mode-chip' : `mode-chip mode-chip--${mode}`}
      title={`${info.label}: ${info.description}. ${shift}Tab or click to change.`}
      disabled={onCycle === undefined}
      onClick={onCycle}
    >
      <span className="mode-chip__glyph" aria-hidden="true">
        <Glyph text={info.glyph} />
      </span>
      {info.label}
      {/* Named by its visible words, so a voice user can say what they see. */}
      <span className="pk-sr-only"> mode</span>
      <span className="chip--hint" aria-hidden="true">
        {shift}⇥
      </span>
    </button>
  );
}

export type RoundKind = 'send' | 'stop' | 'resume';

const GLYPHS: Readonly<Record<RoundKind, string>> = { send: '↑', stop: '■', resume: '▶' };

export interface RoundButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  kind: RoundKind;
  label: string;
}

export function RoundButton({ kind, label, type = 'button', ...rest }: RoundButtonProps) {
  return (
    <button {...rest} type={type} className={kind === 'send' ? 'round-btn' : `round-btn round-btn--${kind}`} aria-label={kind === 'resume' ? undefined : label}>
      <span aria-hidden="true">{GLYPHS[kind]}</span>
      {kind === 'resume' ? label : null}
    </button>
  );
}
