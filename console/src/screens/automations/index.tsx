import type { RouteScreenProps } from '../../frame/screen-props';
import { makeRoute } from '../../frame/route';
import { EmptyState, Mascot, Button, Spinner } from '../../look';
import { useAutomations, useNow } from '../../store';
import { automationStatus } from '../../shared';
import { CLOCK_MS, automationsHeaderLine } from './automation-model';
import { AutomationCard } from './automation-card';
import { AutomationDetail } from './automation-detail';
import { EditingAutomationsNote } from './editing-note';
import { MailboxSignIns } from './mailbox-sign-ins';
import { OutsideText } from '../../shared/outside-text';

export default function AutomationsView({ route, navigate, openTask }: RouteScreenProps) {
  const { automations, mailboxes, loading, error, reload } = useAutomations();
  const now = useNow(CLOCK_MS);
  const named = route.automation;
  const open = (name: string | null) => navigate(makeRoute({ view: 'automations', taskId: route.taskId, automation: name }));
  const shown = named !== null ? automations?.find((a) => a.name === named) : undefined;
  if (shown !== undefined) {
    return <AutomationDetail automation={shown} mailboxes={mailboxes} onBack={() => open(null)} openTask={openTask} />;
  }
  return (
    <section className="page" aria-label="Automations">
      <header className="view-header">
        <h1>Automations</h1>
        {automations !== null && automations.length > 0 ? (
          <span className="view-header__meta muted">{automationsHeaderLine(automations.map(automationStatus))}</span>
        ) : null}
      </header>
      {named !== null && automations !== null ? (
        <p className="automations__note tone-danger" role="alert">
          There is no automation called “{named}” in config.toml.
        </p>
      ) : null}
      <EditingAutomationsNote />
      {automations === null && loading ? <Spinner label="Loading automations" /> : null}
      {automations === null && !loading && error !== null ? (
        <p className="automations__note tone-danger" role="alert">
          Could not load the automations: <OutsideText as="span" text={error} /> <Button size="sm" onClick={reload}>Try again</Button>
        </p>
      ) : null}
      {automations !== null && automations.length === 0 ? (
        <EmptyState title="No automations yet" art={<Mascot mood="idle" size={56} />}>
          An automation turns an email into a task, a command you defined or a reply, and nothing goes out without your
          approval. Add one to config.toml with the example above.
        </EmptyState>
      ) : null}
      {automations !== null && automations.length > 0 ? (
        <ul className="automations__list" aria-label="Automations list">
          {automations.map((automation) => (
            <AutomationCard
              key={automation.name}
              automation={automation}
              mailboxes={mailboxes}
              now={now}
              onOpen={() => open(automation.name)}
            />
          ))}
        </ul>
      ) : null}
      {mailboxes !== null ? <MailboxSignIns mailboxes={mailboxes} onChanged={reload} /> : null}
    </section>
  );
}
