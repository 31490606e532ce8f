// Budget status, the raise amount and the ledger's model chips: pure values behind the cost panel.
import type { Endpoint, ModelUsage, Task, TaskBudget } from '../../records';
import { formatMoney, modelClass } from '../../frame';
import type { ModelKind } from '../../look';
import type { Outside } from '../../shared/outside-text';

/** A budget turns to the warning tone at this share of its limit. */
export const budgetWarnFraction = 0.8;
/** Dollars added at most in one raise. */
export const maxBudgetRaiseUsd = 10_000;

export type BudgetTone = 'accent' | 'warning' | 'danger';

/** Spending beside a limit: the share used, its label and tone. */
export interface BudgetStatus {
  spentUsd: number;
  limitUsd: number | null;
  fraction: number | null;
  label: string;
  tone: BudgetTone;
}

/** Spent money against a limit (null: no limit). */
export function budgetStatus(spentUsd: number, limitUsd: number | null): BudgetStatus {
  if (limitUsd === null) {
    return { spentUsd, limitUsd, fraction: null, label: `${formatMoney(spentUsd)} · no budget`, tone: 'accent' };
  }
  const fraction = limitUsd > 0 ? spentUsd / limitUsd : 1;
  const tone: BudgetTone = fraction < budgetWarnFraction ? 'accent' : fraction < 1 ? 'warning' : 'danger';
  return { spentUsd, limitUsd, fraction, label: `${formatMoney(spentUsd)} of ${formatMoney(limitUsd)}`, tone };
}

/** A task's budget: its limit counts the money the user added. */
export function taskBudgetStatus(budget: TaskBudget): BudgetStatus {
  return budgetStatus(budget.spentUsd, budget.limitUsd === null ? null : budget.limitUsd + budget.extraUsd);
}

/** The raise field's first value: the limit rounded up when it is 1 or more, else 1. */
export function initialRaiseUsd(budget: Pick<BudgetStatus, 'limitUsd'>): number {
  const limit = budget.limitUsd;
  return limit !== null && limit >= 1 ? Math.ceil(limit) : 1;
}

/** A raise amount the Supervisor takes: finite, above 0, at most the maximum. */
export function validRaiseUsd(amount: number): boolean {
  return Number.isFinite(amount) && amount > 0 && amount <= maxBudgetRaiseUsd;
}

/** The task's reason for the pause, without the "Budget reached" the form already says. */
export function budgetPauseDetail(task: Pick<Task, 'stateReason'>): Outside {
  return (task.stateReason ?? '').replace(/^Budget reached:?\s*/, '');
}

/** The model chip of a ledger row: Claude by the row's kind, else by the model's endpoint, never Claude by name. */
export function modelChipKind(
  model: string,
  kind: ModelUsage['kind'],
  endpoints: readonly Pick<Endpoint, 'name' | 'tags' | 'baseUrl'>[],
): ModelKind {
  if (kind === 'claude') return 'claude';
  const found = modelClass(model, endpoints);
  return found === 'claude' ? 'other' : found;
}
