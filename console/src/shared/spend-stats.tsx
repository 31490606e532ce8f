import type { ClaudeAvoided, Usage } from '../records';
import { formatCount, formatMoney } from '../frame/format';
import { Stat } from '../look/kit';

/** What was spent today against the daily budget. */
export function SpentTodayStat({ today }: { today: Usage['today'] }) {
  const detail = today.limitUsd === null ? 'No daily budget set' : `of ${formatMoney(today.limitUsd)} daily budget`;
  return <Stat label="Spent today" value={formatMoney(today.spentUsd)} detail={detail} />;
}

export function ClaudeAvoidedStat({ avoided, label = 'Claude calls avoided' }: { avoided: ClaudeAvoided; label?: string }) {
  return (
    <Stat
      label={label}
      value={avoided.steps}
      detail={`≈ ${formatMoney(avoided.estimatedUsd)} saved · ${formatCount(avoided.inputTokens + avoided.outputTokens)} tokens kept local`}
    />
  );
}
