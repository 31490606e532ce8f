// The form of a task paused at its budget: add money and let it go on.
import { useState, type FormEvent } from 'react';
import type { Task } from '../../records';
import { Button } from '../../look';
import { usePelkrowStore } from '../../store';
import { failureText } from '../../shared';
import { budgetPauseDetail, initialRaiseUsd, maxBudgetRaiseUsd, validRaiseUsd, type BudgetStatus } from './budget';
import { OutsideText } from '../../shared';

export interface RaiseBudgetFormProps {
  task: Task;
  /** A budget status, or { limitUsd: null } when the limit is not known. */
  budget: Pick<BudgetStatus, 'limitUsd'>;
}

/** Raises the budget of a task paused at it. */
export function RaiseBudgetForm({ task, budget }: RaiseBudgetFormProps) {
  const store = usePelkrowStore();
  const [amount, setAmount] = useState(() => String(initialRaiseUsd(budget)));
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const value = amount.trim() === '' ? Number.NaN : Number(amount);
  const valid = validRaiseUsd(value);
  const detail = budgetPauseDetail(task);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (running || !valid) return;
    setRunning(true);
    setError(null);
    store.raiseBudget(task.id, value).then(
      () => setRunning(false),
      (failure: unknown) => {
        setError(failureText(failure));
        setRunning(false);
      },
    );
  };

  return (
    <form className="raise-budget" aria-label="Raise budget" noValidate onSubmit={submit}>
      <p className="raise-budget__text">
        <strong>Paused at its budget.</strong>{' '}
        <OutsideText as="span" text={detail === '' ? 'Add money to let it go on.' : `${detail}. Add money to let it go on.`} />
      </p>
      <div className="raise-budget__row">
        <label>
          Add ${' '}
          <input
            type="number"
            min={0.01}
            max={maxBudgetRaiseUsd}
            step={0.01}
            inputMode="decimal"
            value={amount}
            onChange={(event) => setAmount(event.target.value)}
          />
        </label>
        <Button type="submit" variant="primary" disabled={running || !valid}>
          Raise budget
        </Button>
      </div>
      {error !== null ? (
        <p className="raise-budget__error" role="alert">
          {error}
        </p>
      ) : null}
    </form>
  );
}
