// The usage view's statistics: spend, tokens, Claude calls avoided and today's spend.
import { formatCount, formatDuration, formatMoney } from '../../frame/format';
import { Meter, Stat } from '../../look/kit';
import type { ClaudeAvoided, Usage } from '../../records';

export function ClaudeAvoidedStat({ avoided, label = 'Claude calls avoided' }: { avoided: ClaudeAvoided; label?: string }) {
  return (
    <Stat
      label={label}
      value={avoided.steps}
      detail={`≈ ${formatMoney(avoided.estimatedUsd)} saved · ${formatCount(avoided.inputTokens + avoided.outputTokens)} tokens kept local`}
    />
  );
}

export function SpentTodayStat({ today }: { today: Usage['today'] }) {
  const limit = today.limitUsd;
  const fraction = limit !== null && limit > 0 ? today.spentUsd / limit : null;
  const tone = fraction === null ? 'accent' : fraction >= 1 ? 'danger' : fraction >= 0.8 ? 'warning' : 'accent';
  return (
    <Stat
      label="Spent today"
      value={formatMoney(today.spentUsd)}
      detail={limit === null ? 'No daily budget set' : `of ${formatMoney(limit)} daily budget`}
    >
      {fraction !== null ? (
        <Meter value={fraction} highlight={fraction} tone={tone} label={`Daily budget: ${Math.round(fraction * 100)}% used`} />
      ) : null}
    </Stat>
  );
}

export function UsageStats({ usage, days }: { usage: Usage; days: number }) {
  const total = usage.total;
  const steps = total.models.reduce((sum, model) => sum + model.steps, 0);
  const tokens = total.totals.inputTokens + total.totals.outputTokens;
  return (
    <div className="usage__stats stat-grid">
      <Stat
        label={`Spend, last ${days} days`}
        value={formatMoney(total.totals.costUsd)}
        detail={`${steps} model steps · ${formatDuration(total.totals.wallMs)} model time`}
      />
      <Stat
        label="Tokens"
        value={formatCount(tokens)}
        detail={`${formatCount(total.totals.inputTokens)} in · ${formatCount(total.totals.outputTokens)} out`}
      />
      <ClaudeAvoidedStat avoided={total.claudeAvoided} />
      <SpentTodayStat today={usage.today} />
    </div>
  );
}
