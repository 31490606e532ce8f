// A task's cost and budget, with its per-model table and, when paused at its budget, the raise form.
import type { ModelUsage, Task } from '../../records';
import { Meter, ModelChip } from '../../look';
import { formatCount, formatDuration, formatMoney, isBudgetPaused } from '../../frame';
import { useStoreData, useStoreSelector } from '../../store';
import { modelChipKind, taskBudgetStatus } from './budget';
import { RaiseBudgetForm } from './raise-budget-form';
import { OutsideText } from '../../shared/outside-text';

export interface CostTableProps {
  rows: readonly ModelUsage[];
  /** The table's accessible name. */
  caption?: string;
  /** The heading of the time column. */
  timeHeading?: string;
  compact?: boolean;
}

/** Steps, tokens, cost and time per model: a task's ledger, or usage over a period. */
export function CostTable({ rows, caption = 'Cost per model', timeHeading = 'Time', compact = true }: CostTableProps) {
  const endpoints = useStoreSelector((state) => state.endpoints);
  return (
    <table className={compact ? 'table table--compact' : 'table'}>
      <caption className="pk-sr-only">{caption}</caption>
      <thead>
        <tr>
          <th scope="col">Model</th>
          <th scope="col" className="num">Steps</th>
          <th scope="col" className="num">Tokens in</th>
          <th scope="col" className="num">Tokens out</th>
          <th scope="col" className="num">Cost</th>
          <th scope="col" className="num">{timeHeading}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row, index) => (
          <tr key={`${index}:${row.model}`}>
            <td>
              <ModelChip kind={modelChipKind(row.model, row.kind, endpoints)} model={row.model} />
            </td>
            <td className="num">{row.steps}</td>
            <td className="num">{formatCount(row.inputTokens)}</td>
            <td className="num">{formatCount(row.outputTokens)}</td>
            <td className="num">{formatMoney(row.costUsd)}</td>
            <td className="num">{formatDuration(row.wallMs)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** The task's cost: totals, budget meter, the per-model table, and the raise form when paused at the budget. */
export function CostPanel({ task }: { task: Task }) {
  const spendVersion = useStoreSelector((state) => state.spendVersion);
  const { data, error } = useStoreData(`ledger:${task.id}:${task.state}:${spendVersion}`, (store) =>
    store.taskLedger(task.id),
  );
  // An answer for another task (an older request) is not this task's ledger.
  const ledger = data !== undefined && data.taskId === task.id ? data : undefined;
  if (ledger === undefined) {
    return error !== null ? <p className="muted tone-danger">Could not load the cost: <OutsideText as="span" text={error} /></p> : null;
  }
  const status = taskBudgetStatus(ledger.budget);
  const { totals } = ledger;
  return (
    <section className="cost-panel" aria-label="Cost">
      <details>
        <summary className="cost-panel__summary">
          <span>
            Cost <strong className="cost-panel__total">{formatMoney(totals.costUsd)}</strong>
          </span>
          <span className="cost-panel__tokens">
            {formatCount(totals.inputTokens)} in · {formatCount(totals.outputTokens)} out ·{' '}
            {formatDuration(totals.wallMs)}
          </span>
          <span className="cost-panel__budget">
            Budget{' '}
            {status.fraction === null ? (
              'none set'
            ) : (
              <>
                <Meter
                  value={status.fraction}
                  highlight={status.fraction}
                  tone={status.tone}
                  label={`Task budget: ${status.label}`}
                />
                <span className={status.tone === 'accent' ? 'muted' : `tone-${status.tone}`}>{status.label}</span>
              </>
            )}
          </span>
        </summary>
        {ledger.models.length === 0 ? <p className="muted">No model calls yet.</p> : <CostTable rows={ledger.models} />}
        {ledger.budget.extraUsd > 0 ? (
          <p className="cost-panel__extra">Includes {formatMoney(ledger.budget.extraUsd)} you added.</p>
        ) : null}
      </details>
      {isBudgetPaused(task) ? <RaiseBudgetForm task={task} budget={status} /> : null}
    </section>
  );
}
