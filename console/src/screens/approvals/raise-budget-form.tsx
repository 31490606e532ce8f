// The form of a task paused at its budget: add money and let it go on.
import { type FormEvent } from 'react';
import type { Task } from '../../records';
import { Button } from '../../look';
import { useDraft, useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { budgetPauseDetail, initialRaiseUsd, maxBudgetRaiseUsd, validRaiseUsd, type BudgetStatus } from './budget';
import { ErrorLine, OutsideText } from '../../shared';

export interface RaiseBudgetFormProps {
  task: Task;
  /** A budget status, or { limitUsd: null } when the limit is not known. */
  budget: Pick<BudgetStatus, 'limitUsd'>;
}

/** Raises the budget of a task paused at it. */
export function RaiseBudgetForm(props: RaiseBudgetFormProps) {
  return <TaskRaiseBudget key={props.task.id} {...props} />;
}

function TaskRaiseBudget({ task, budget }: RaiseBudgetFormProps) {
  const store = usePelkrowStore();
  const key = workKey('task', task.id, 'raise-budget');
  // The amount shown follows the budget until the user types one of their own.
  const [amount, setAmount, clearAmount] = useDraft(key, String(initialRaiseUsd(budget)));
  const raising = useKeyedAction(key, 'Raise budget');
  const { busy: running, error } = raising;
  const value = amount.trim() === '' ? Number.NaN : Number(amount);
  const valid = validRaiseUsd(value);
  const detail = budgetPauseDetail(task);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (running || !valid) return;
    const taskId = task.id;
    const sent = amount;
    raising.run(() => store.raiseBudget(taskId, value), () => clearAmount(sent));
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
            readOnly={running}
            onChange={(event) => setAmount(event.target.value)}
          />
        </label>
        <Button type="submit" variant="primary" disabled={running || !valid}>
          Raise budget
        </Button>
      </div>
      <ErrorLine className="raise-budget__error" message={error} />
    </form>
  );
}
