import { useDraft, workKey } from '../../store';
import type { Automation, Mailbox } from '../../records';
import { Badge, Button } from '../../look';
import { automationStatus } from '../../shared';
import { actionLine, automationWhen, conditionText, limitsLine } from './automation-model';
import { AutomationToggle, MailboxLine, StatusDetail } from './automation-card';
import { AutomationTest } from './automation-test';
import { RunHistory } from './run-history';
import { OutsideText, SafeName, outsideName } from '../../shared';

function Rule({ kind, children }: { kind: string; children: React.ReactNode }) {
  return (
    <div className="automation-rules__rule">
      <span className="automation-rules__kind">{kind}</span>
      <div className="automation-rules__text">{children}</div>
    </div>
  );
}

export function AutomationDetail({
  automation,
  mailboxes,
  onBack,
  openTask,
}: {
  automation: Automation;
  mailboxes: readonly Mailbox[] | null;
  onBack: () => void;
  openTask: (id: string) => void;
}) {
  // Open while it holds a pasted mail or a test in flight: it comes back as it was left.
  const [testing, setTesting] = useDraft(workKey('automation', automation.name, 'test', 'open'), false);
  const status = automationStatus(automation);
  return (
    <section className="page automation-detail" aria-label={outsideName(`Automation ${automation.name}`)}>
      <header className="automation-detail__head view-header">
        <button type="button" className="link-button view-header__back" onClick={onBack}>
          ← Automations
        </button>
        <h1>
          <SafeName text={automation.name} />
        </h1>
        <Badge tone={status.tone}>{status.label}</Badge>
        <Button size="sm" onClick={() => setTesting(!testing)}>
          {testing ? 'Close the test' : 'Test'}
        </Button>
        <AutomationToggle automation={automation} />
      </header>
      {automation.description !== null ? <OutsideText className="automation__description" text={automation.description} /> : null}
      <StatusDetail automation={automation} />
      <div className="automation-rules">
        <Rule kind="When">
          <SafeName text={automationWhen(automation)} />
          <MailboxLine name={automation.trigger.mailbox} mailboxes={mailboxes} />
        </Rule>
        <Rule kind="If">
          {automation.conditions.length === 0 ? (
            'Every such email (no other conditions).'
          ) : (
            <ul>
              {automation.conditions.map((condition, index) => (
                <li key={index}>
                  <SafeName text={conditionText(condition)} />
                </li>
              ))}
            </ul>
          )}
        </Rule>
        <Rule kind="Then">
          <ul>
            {automation.actions.map((action, index) => (
              <li key={index}>
                <SafeName text={actionLine(action, index)} />
              </li>
            ))}
          </ul>
        </Rule>
        <Rule kind="Limits">
          <SafeName text={limitsLine(automation.limits)} />
        </Rule>
      </div>
      {testing ? <AutomationTest name={automation.name} /> : null}
      <RunHistory name={automation.name} openTask={openTask} />
    </section>
  );
}
