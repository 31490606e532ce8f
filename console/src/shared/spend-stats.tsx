import type { ClaudeAvoided, Usage } from '../records';
import { formatCount, formatMoney } from '../frame/format';
import { Meter, Stat } from '../look/kit';
import { budgetStatus } from '../screens/approvals/budget';

/** What was spent today against the daily budget. */
export function SpentTodayStat({ today }: { today: Usage['today'] }) {
  const detail = today.limitUsd === null ? 'No daily budget set' : `of ${formatMoney(today.limitUsd)} daily budget`;
  const status = budgetStatus(today.spentUsd, today.limitUsd);
  return (
    <Stat label="Spent today" value={formatMoney(today.spentUsd)} detail={detail}>
      {status.fraction !== null ? (
        <Meter
          value={status.fraction}
          highlight={status.fraction}
          tone={status.tone}
          label={`Daily budget: ${status.label}`}
        />
      ) : null}
    </Stat>
  );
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
