import { isTerminalTaskState } from '../../records';
import { Badge, Button, Spinner } from '../../look';
import { taskStateInfo, useKeyedAction, useListedTask, usePelkrowStore, useStoreSelector, workKey } from '../../store';
import { ErrorLine } from '../../shared';
import { ApprovalCard } from '../approvals';
import { demoTask } from './setup-model';
import { SafeName, OutsideText } from '../../shared';

export function DemoTaskStep({ taskId, onStarted, onFinish }: { taskId: string | null; onStarted: (id: string) => void; onFinish: () => void }) {
  const store = usePelkrowStore();
  const task = useListedTask(taskId);
  const approvals = useStoreSelector((state) => state.approvals);
  const endpoints = useStoreSelector((state) => state.endpoints);
  const { busy, error, run } = useKeyedAction(workKey('setup', 'demo', 'start'), 'Run the demo task');
  const own = approvals.filter((a) => a.taskId === taskId);
  const pending = own.find((a) => a.status === 'pending');
  const decided = own.some((a) => a.status !== 'pending');
  const start = () => run(() => store.createTask({ ...demoTask, checks: [...demoTask.checks] }), (created) => onStarted(created.id));
  const info = task !== undefined ? taskStateInfo(task.state) : null;
  const terminal = task !== undefined && isTerminalTaskState(task.state);
  return (
    <div className="setup__step-body">
      <p>
        Pelkrow adds a <code>--version</code> flag to the bundled demo CLI: a local model writes the change in a sandbox, the checks
        run, and you approve the result.
      </p>
      {task === undefined ? (
        <>
          {endpoints.every((e) => e.name === 'claude') ? (
            <p className="tone-warning">No model endpoint is set up yet; add one first, or the task cannot start.</p>
          ) : null}
          <Button variant="primary" disabled={busy} onClick={start}>
            {busy ? 'Starting…' : 'Run the demo task'}
          </Button>
        </>
      ) : (
        <div>
          <p>
            <strong>
              <SafeName text={task.title} />
            </strong>{' '}
            <Badge tone={info!.tone}>{info!.label}</Badge>{' '}
            {!terminal && pending === undefined ? <Spinner label="Working" /> : null}
          </p>
          {task.stateReason !== null ? <OutsideText className="muted" text={task.stateReason} /> : null}
          <a href={`#/tasks/${encodeURIComponent(task.id)}`}>Open it in the conversation view</a>
          {pending !== undefined ? <ApprovalCard approval={pending} /> : null}
        </div>
      )}
      <ErrorLine message={error} />
      {decided || terminal ? (
        <div className="setup__footer">
          <Button variant="primary" onClick={onFinish}>
            Finish setup
          </Button>
        </div>
      ) : null}
    </div>
  );
}
