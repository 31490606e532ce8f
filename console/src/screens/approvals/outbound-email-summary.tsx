// A send_email approval's summary, shown as the email it would send.
import { parseOutboundEmail } from './outbound-email';
import { OutsideText } from '../../shared/outside-text';

/** The email as headline, headers and body; a summary in any other form as a plain paragraph. */
export function OutboundEmailSummary({ summary }: { summary: string }) {
  const email = parseOutboundEmail(summary);
  if (email === null) return <p className="approval-card__body">{summary}</p>;
  return (
    <div className="outbound-email">
      <p className="outbound-email__headline">{email.headline}</p>
      <dl className="outbound-email__headers">
        <dt>From</dt>
        <dd>{email.from}</dd>
        <dt>To</dt>
        <dd>{email.to.join(', ')}</dd>
        {email.cc.length > 0 ? (
          <>
            <dt>Cc</dt>
            <dd>{email.cc.join(', ')}</dd>
          </>
        ) : null}
        <dt>Subject</dt>
        <dd>{email.subject}</dd>
        {email.inReplyTo !== null ? (
          <>
            <dt>In reply to</dt>
            <dd>{email.inReplyTo}</dd>
          </>
        ) : null}
        {email.attached !== null ? (
          <>
            <dt>Attached</dt>
            <dd>{email.attached}</dd>
          </>
        ) : null}
      </dl>
      <OutsideText as="pre" className="outbound-email__body" label="The email’s text" text={email.body} />
    </div>
  );
}
