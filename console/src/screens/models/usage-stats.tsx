// The usage view's statistics: spend, tokens, Claude calls avoided and today's spend.
import { formatCount, formatDuration, formatMoney } from '../../frame/format';
import { Stat } from '../../look/kit';
import type { Usage } from '../../records';
import { ClaudeAvoidedStat, SpentTodayStat } from '../../shared/spend-stats';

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
