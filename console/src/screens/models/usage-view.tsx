// Usage: spend and tokens per day over the last 7 or 30 days, per model, with a table.
import { useMemo, useState } from 'react';
import { EmptyState, Segmented, Spinner } from '../../look/kit';
import type { Usage } from '../../records';
import { readableLoad } from '../../shared/load-problem';
import { useStoreData, useStoreSelector } from '../../store';
import { CostTable } from '../approvals/cost-panel';
import { StackedBarChart } from './stacked-bar-chart';
import { usageChart } from './usage-chart';
import { UsageStats } from './usage-stats';
import { OutsideText } from '../../shared/outside-text';

const PERIODS = [
  { value: '7', label: '7 days' },
  { value: '30', label: '30 days' },
] as const;

/** Usage per model over the period, the costliest first. */
export function UsageByModelTable({ usage }: { usage: Usage }) {
  const rows = [...usage.total.models].sort((a, b) => b.costUsd - a.costUsd || b.steps - a.steps);
  return <CostTable rows={rows} caption="Usage per model" timeHeading="Model time" compact={false} />;
}

function UsageCharts({ usage, days }: { usage: Usage; days: number }) {
  const cost = useMemo(() => usageChart(usage, 'cost', days), [usage, days]);
  const tokens = useMemo(() => usageChart(usage, 'tokens', days), [usage, days]);
  return (
    <div className="usage__charts">
      <StackedBarChart chart={cost} title="Spend per day" />
      <StackedBarChart chart={tokens} title="Tokens per day" />
      <section aria-labelledby="usage-by-model">
        <h2 className="section-title" id="usage-by-model">
          By model
        </h2>
        <UsageByModelTable usage={usage} />
      </section>
    </div>
  );
}

export function UsageView() {
  const [period, setPeriod] = useState<'7' | '30'>('7');
  const days = Number(period);
  const spendVersion = useStoreSelector((state) => state.spendVersion);
  // Each answer keeps the period it was asked for: while another period loads, the last one
  // stays on screen drawn over its own days.
  const loaded = useStoreData(`usage:${days}:${spendVersion}`, (store) =>
    readableLoad(store.usage(days)).then((usage) => ({ days, usage })),
  );
  const shown = loaded.data?.usage;
  const shownDays = loaded.data?.days ?? days;
  const steps = shown?.total.models.reduce((sum, model) => sum + model.steps, 0) ?? 0;
  return (
    <section className="page" aria-label="Usage">
      <header className="view-header">
        <h1>Usage</h1>
      </header>
      <div className="usage__bar">
        <Segmented label="Period" options={PERIODS} value={period} onChange={setPeriod} />
        {loaded.loading && shown !== undefined ? <Spinner label="Updating usage" /> : null}
      </div>
      {shown === undefined ? (
        loaded.error !== null ? (
          <p className="usage__bar settings__error" role="alert">
            Could not load usage: <OutsideText as="span" text={loaded.error} />
          </p>
        ) : (
          <Spinner label="Loading usage" />
        )
      ) : (
        <>
          <UsageStats usage={shown} days={shownDays} />
          {steps === 0 ? (
            <EmptyState title="No model calls in this period">Usage appears here once tasks run.</EmptyState>
          ) : (
            <UsageCharts usage={shown} days={shownDays} />
          )}
        </>
      )}
    </section>
  );
}
