import { SrOnly } from '../../../look';
import { stageLabel, type StageEntry } from '../model';

export function StageTrack({ stages }: { stages: readonly StageEntry[] }) {
  return (
    <ol className="stage-track" aria-label="Stages">
      {stages.map((entry) => (
        <li key={entry.stage} className={entry.state === 'pending' ? 'stage-track__item' : `stage-track__item stage-track__item--${entry.state}`}>
          {stageLabel(entry)}
          <SrOnly>: {entry.state}</SrOnly>
        </li>
      ))}
    </ol>
  );
}
