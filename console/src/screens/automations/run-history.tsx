import { useId, useState } from 'react';
import type { AutomationRun } from '../../records';
import { Badge, Button, Spinner } from '../../look';
import { formatBytes, formatWhen } from '../../frame/format';
import { useAutomationRuns, useStoreSelector } from '../../store';
import { actionStatusLabels, actionTypeLabels, runBadge, runLinks, senderText, subjectText, visibleRuns } from './automation-model';
import { GateChecks } from './automation-test';
import { SafeName } from '../../shared/safe-name';
import { MetaRow } from '../../shared';
import { OutsideText, outsideName } from '../../shared';

const localTime = (time: string | null | undefined, fallback: string) =>
  time === null || time === undefined ? fallback : formatWhen(time);

function RunRow({ run, openTask }: { run: AutomationRun; openTask: (id: string) => void }) {
  const [open, setOpen] = useState(run.status === 'waiting' || run.status === 'failed');
  const tasks = useStoreSelector((state) => state.tasks);
  const badge = runBadge(run);
  const email = run.email;
  const bodyId = useId();
  return (
    <li className="automation-run">
      <button type="button" className="automation-run__head link-button" aria-expanded={open} aria-controls={bodyId} onClick={() => setOpen(!open)}>
        <Badge tone={badge.tone}>{badge.label}</Badge>{' '}
        <span className="automation-run__subject">
          <SafeName text={senderText(email)} /> <SafeName text={subjectText(email)} />
        </span>{' '}
        <span className="automation-run__time muted">{localTime(run.createdAt, 'unknown time')}</span>
      </button>
      {open ? (
        <div id={bodyId}>
          <MetaRow className="automation-run__email">
            <span>
              <SafeName text={email.folder} /> of <SafeName text={email.mailbox} />
            </span>
            <span>{formatBytes(email.size)}</span>
            {email.attachments.length > 0 ? (
              <span>
                <SafeName text={email.attachments.map((a) => a.name).join(', ')} />
              </span>
            ) : null}
            {email.date !== null ? <span>sent {localTime(email.date, email.date)}</span> : null}
          </MetaRow>
          {run.reason !== null ? <OutsideText text={run.reason} /> : null}
          <GateChecks gate={run.gate} conditions={run.conditions} />
          <ul className="automation-run__actions" aria-label="Actions">
            {run.actions.map((action) => {
              const status = actionStatusLabels[action.status];
              return (
                <li key={action.index}>
                  {actionTypeLabels[action.type]} <Badge tone={status.tone}>{status.label}</Badge>
                  {action.detail !== null ? <OutsideText as="span" text={` ${action.detail}`} /> : ''}
                </li>
              );
            })}
          </ul>
          <div className="automation-run__links">
            {runLinks(run).map((link) => (
              <button
                key={link.taskId}
                type="button"
                className="link-button"
                title={outsideName(tasks.find((t) => t.id === link.taskId)?.title ?? '')}
                onClick={() => openTask(link.taskId)}
              >
                {link.label}
              </button>
            ))}
          </div>
        </div>
      ) : null}
    </li>
  );
}

export function RunHistory({ name, openTask }: { name: string; openTask: (id: string) => void }) {
  const { runs, loading, error, reload } = useAutomationRuns(name);
  const [all, setAll] = useState(false);
  const shown = visibleRuns(runs, all);
  const hidden = runs.length - visibleRuns(runs, false).length;
  return (
    <section className="automation-section" aria-label="Run history">
      <h2 className="automation-section__title">Run history</h2>
      <label>
        <input type="checkbox" checked={all} onChange={(event) => setAll(event.target.checked)} /> Show emails that matched
        nothing
      </label>
      {loading ? <Spinner label="Loading runs" /> : null}
      {error !== null ? (
        <p className="tone-danger" role="alert">
          Could not load the runs: <OutsideText as="span" text={error} /> <Button size="sm" onClick={reload}>Try again</Button>
        </p>
      ) : null}
      {!loading && shown.length === 0 && error === null ? (
        <p className="muted">
          {hidden > 0 && !all ? `No email matched yet (${hidden} did not match).` : 'No email has reached it yet.'}
        </p>
      ) : null}
      {shown.length > 0 ? (
        <ul className="automation-runs" aria-label="Runs">
          {shown.map((run) => (
            <RunRow key={run.id} run={run} openTask={openTask} />
          ))}
        </ul>
      ) : null}
    </section>
  );
}
