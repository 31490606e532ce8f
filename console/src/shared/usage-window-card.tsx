// One Claude usage window as a side card: state, share used and when it resets.
import { Dot, Meter } from '../look/kit';
import type { UsageWindow } from '../records';
import { usageWindowView } from './usage-window';
import { outsideName } from './bidi';
import { SafeName } from './safe-name';

export function UsageWindowCard({ window, now }: { window: UsageWindow; now: number }) {
  const view = usageWindowView(window, now);
  const title = `Claude · ${window.endpoint}`;
  const known = window.utilization !== null;
  const line = [view.usage, view.countdown].filter((part): part is string => part !== null).join(' · ');
  return (
    <section className="side-card" aria-label={outsideName(title)}>
      <div className="side-card__head">
        <Dot tone={view.limited ? 'warning' : 'success'} />
        <span className="side-card__title">
          <SafeName text={title} />
        </span>
        <span className={view.limited ? 'tone-warning' : 'muted'}>
          {known && !view.limited ? `window ${Math.round((window.utilization ?? 0) * 100)}%` : view.label}
        </span>
      </div>
      {known ? (
        <Meter
          value={window.utilization ?? 0}
          highlight={window.pelkrowShare}
          tone={view.limited ? 'warning' : 'accent'}
          label={view.usage ?? 'Claude usage'}
        />
      ) : (
        <p className="side-card__meta">No usage reported yet.</p>
      )}
      {line !== '' ? <p className="side-card__meta">{line}</p> : null}
    </section>
  );
}
