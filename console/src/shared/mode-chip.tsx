import type { TaskMode } from '../records';
import { Glyph } from './glyph';
import { taskModes } from './modes';

export function ModeChip({ mode }: { mode: TaskMode }) {
  const info = taskModes[mode];
  return (
    <span
      className={`mode-chip mode-chip--${mode}`}
      title={`${info.label}: ${info.description} (Shift+Tab to cycle)`}
    >
      <span aria-hidden="true">
        <Glyph text={info.glyph} />
      </span>{' '}
      {info.label}
      <span className="pk-sr-only"> mode</span>
    </span>
  );
}
