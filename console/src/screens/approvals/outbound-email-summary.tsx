// A send_email approval's summary, shown as the email it would send.
import { parseOutboundEmail } from './outbound-email';
import { OutsideText, type Outside } from '../../shared/outside-text';
import { SafeName } from '../../shared/safe-name';

/** The email as headline, headers and body; a summary in any other form as a plain paragraph. */
export function OutboundEmailSummary({ summary }: { summary: Outside }) {
  const email = parseOutboundEmail(summary);
  if (email === null) return <OutsideText className="approval-card__body" text={summary} />;
  return (
    <div className="outbound-email">
      <p className="outbound-email__headline">
        <SafeName text={email.headline} />
      </p>
      <dl className="outbound-email__headers">
        <dt>From</dt>
        <dd>
          <SafeName text={email.from} />
        </dd>
        <dt>To</dt>
        <dd>
          <SafeName text={email.to.join(', ')} />
        </dd>
        {email.cc.length > 0 ? (
          <>
            <dt>Cc</dt>
            <dd>
          <SafeName text={email.cc.join(', ')} />
        </dd>
          </>
        ) : null}
        <dt>Subject</dt>
        <dd>
          <SafeName text={email.subject} />
        </dd>
        {email.inReplyTo !== null ? (
          <>
            <dt>In reply to</dt>
            <dd>
          <SafeName text={email.inReplyTo} />
        </dd>
          </>
        ) : null}
        {email.attached !== null ? (
          <>
            <dt>Attached</dt>
            <dd>
          <SafeName text={email.attached} />
        </dd>
          </>
        ) : null}
      </dl>
      <OutsideText as="pre" className="outbound-email__body" label="The email’s text" text={email.body} />
    </div>
  );
}
