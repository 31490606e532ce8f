import type { Automation, Mailbox } from '../../records';
import { Badge, Button, Dot } from '../../look';
import { formatAgo } from '../../frame/format';
import { useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { automationStatus } from '../../shared';
import { RUNS_PER_CARD, automationSummaryLine, mailboxStatus, runBadge, subjectText } from './automation-model';
import { OutsideText, SafeName, outsideName } from '../../shared';

export function MailboxLine({ name, mailboxes }: { name: string; mailboxes: readonly Mailbox[] | null }) {
  if (mailboxes === null) return <p className="automation__mailbox">Mailbox “{name}”</p>;
  const mailbox = mailboxes.find((m) => m.name === name);
  const status = mailboxStatus(mailbox);
  return (
    <p className="automation__mailbox" title={status.detail === null ? undefined : outsideName(status.detail)}>
      <Dot tone={status.tone} /> <SafeName text={mailbox?.address ?? `Mailbox “${name}”`} /> · <SafeName text={status.label} />
    </p>
  );
}

export function AutomationToggle({ automation }: { automation: Automation }) {
  const store = usePelkrowStore();
  // Kept by the automation's name: busy in every view of it, and one request at a time.
  const { busy, error, run } = useKeyedAction(workKey('automation', automation.name, 'pause'), `Pause ${automation.name}`);
  const status = automationStatus(automation);
  if (!status.canToggle) return null;
  const paused = automation.paused;
  const toggle = () => run(() => (paused ? store.resumeAutomation(automation.name) : store.pauseAutomation(automation.name)));
  return (
    <span>
      <Button
        size="sm"
        variant={paused ? 'primary' : 'secondary'}
        aria-label={outsideName(`${paused ? 'Resume' : 'Pause'} ${automation.name}`)}
        disabled={busy}
        onClick={toggle}
      >
        {paused ? 'Resume' : 'Pause'}
      </Button>
      {error !== null ? (
        <span className="automation__error tone-danger" role="alert">
          {' '}
          <OutsideText as="span" text={error} />
        </span>
      ) : null}
    </span>
  );
}

export function StatusDetail({ automation }: { automation: Automation }) {
  const status = automationStatus(automation);
  if (status.kind === 'active' || status.detail === null) return null;
  return <OutsideText className={`automation__detail${status.kind === 'limited' ? ' tone-warning' : ''}`} text={status.detail} />;
}

export function AutomationCard({
  automation,
  mailboxes,
  now,
  onOpen,
}: {
  automation: Automation;
  mailboxes: readonly Mailbox[] | null;
  now: number;
  onOpen: () => void;
}) {
  const status = automationStatus(automation);
  const runs = automation.recentRuns.slice(0, RUNS_PER_CARD);
  return (
    <li className={`automation automation--${status.kind}`}>
      <div className="automation__head">
        <button type="button" className="automation__name" onClick={onOpen}>
          <SafeName text={automation.name} />
        </button>
        <Badge tone={status.tone}>{status.label}</Badge>
        <AutomationToggle automation={automation} />
      </div>
      <p className="automation__summary">{automationSummaryLine(automation)}</p>
      {automation.description !== null ? <OutsideText className="automation__description" text={automation.description} /> : null}
      <StatusDetail automation={automation} />
      <MailboxLine name={automation.trigger.mailbox} mailboxes={mailboxes} />
      {runs.length === 0 ? (
        <p className="muted">No runs yet.</p>
      ) : (
        <ul className="automation__runs" aria-label={outsideName(`Last runs of ${automation.name}`)}>
          {runs.map((run) => {
            const badge = runBadge(run);
            return (
              <li key={run.id} className="automation-run">
                <Badge tone={badge.tone}>{badge.label}</Badge> <SafeName className="automation-run__subject" text={subjectText(run.email)} />{' '}
                <span className="automation-run__time muted">{formatAgo(run.createdAt, now)}</span>
              </li>
            );
          })}
        </ul>
      )}
    </li>
  );
}
