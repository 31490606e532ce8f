import { useId, useMemo } from 'react';
import { TEST_AUTOMATION_BODY_LIMIT } from '../../api';
import type { AutomationTestResult, ConditionResult, SenderGate } from '../../records';
import { Badge, Button, Segmented, Spinner, SrOnly } from '../../look';
import { useDraft, useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { ErrorLine, failureText } from '../../shared';
import {
  RECENT_EMAILS,
  actionTypeLabels,
  conditionCheck,
  dryRunVerdict,
  gateCheck,
  pastedMailProblem,
  senderText,
  subjectText,
} from './automation-model';
import { OutsideText } from '../../shared';
import { SafeName } from '../../shared';

const SAMPLE_MAIL = 'From: Boss <boss@example.com>\nSubject: Invoice 2042\n\nPlease file this.';

export function GateChecks({ gate, conditions }: { gate: SenderGate; conditions: readonly ConditionResult[] }) {
  const lines = [gateCheck(gate), ...conditions.map(conditionCheck)];
  return (
    <ul className="automation-checks" aria-label="Sender check and conditions">
      {lines.map((line, index) => (
        <li key={index} className={`automation-check automation-check--${line.passed ? 'pass' : 'fail'}`}>
          <span aria-hidden="true">{line.passed ? '✓' : '✗'}</span> <SrOnly>{line.passed ? 'Held: ' : 'Did not hold: '}</SrOnly>
          <OutsideText as="span" text={line.text} />
        </li>
      ))}
    </ul>
  );
}

function DryRunResult({ result }: { result: AutomationTestResult }) {
  const verdict = dryRunVerdict(result);
  return (
    <li className="automation-dry-run">
      <div className="automation-dry-run__head">
        <Badge tone={verdict.tone}>{verdict.label}</Badge> <span>
          <SafeName text={senderText(result.email)} />
        </span>{' '}
        <span>
          <SafeName text={subjectText(result.email)} />
        </span>
      </div>
      {verdict.reason !== null ? <OutsideText className="automation-dry-run__reason" text={verdict.reason} /> : null}
      <GateChecks gate={result.gate} conditions={result.conditions} />
      {result.matched && result.actions.length > 0 ? (
        <ul className="automation-dry-run__actions" aria-label="What it would do">
          {result.actions.map((action, index) => (
            <li key={index}>
              <strong>{actionTypeLabels[action.type]}</strong> <OutsideText as="span" text={action.summary} />
              {action.skip !== null ? (
                <p className="tone-warning">
                  Would be skipped: <OutsideText as="span" text={action.skip} />
                </p>
              ) : (
                <OutsideText as="pre" className="tr-pre" text={action.preview} />
              )}
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}

export function AutomationTest({ name }: { name: string }) {
  const store = usePelkrowStore();
  // The pasted mail, the test in flight and its results belong to the automation, not to this view.
  const key = (...parts: string[]) => workKey('automation', name, 'test', ...parts);
  const [mode, setMode] = useDraft<'recent' | 'pasted'>(key('mode'), 'recent');
  const [raw, setRaw] = useDraft(key('raw'), '');
  const { busy: running, error, run: start } = useKeyedAction(key(), `Test ${name}`);
  const [results, setResults] = useDraft<AutomationTestResult[] | null>(key('results'), null);
  const fieldId = useId();
  const problem = useMemo(() => pastedMailProblem(raw, TEST_AUTOMATION_BODY_LIMIT), [raw]);
  const tooLarge = mode === 'pasted' ? problem : null;
  const blocked = running || (mode === 'pasted' && (raw.trim() === '' || tooLarge !== null));

  const run = () => {
    if (blocked) return;
    const sent = mode === 'recent' ? { recent: RECENT_EMAILS } : { raw };
    start(
      () =>
        store.testAutomation(name, sent).catch((failure: unknown) => {
          throw new Error(`The test did not run: ${failureText(failure)}`);
        }),
      setResults,
    );
  };

  return (
    <section className="automation-test automation-section" aria-labelledby={`${fieldId}-title`}>
      <h2 className="automation-section__title" id={`${fieldId}-title`}>
        Test
      </h2>
      <p className="muted">A dry run: nothing is sent, created or changed.</p>
      <Segmented
        label="Test against"
        value={mode}
        onChange={setMode}
        options={[
          { value: 'recent', label: `The last ${RECENT_EMAILS} emails` },
          { value: 'pasted', label: 'A pasted email' },
        ]}
      />
      {mode === 'pasted' ? (
        <>
          <label htmlFor={fieldId}>The raw email, headers included (“Show original” in most mail apps)</label>
          <textarea
            id={fieldId}
            className="automation-test__raw"
            rows={8}
            spellCheck={false}
            placeholder={SAMPLE_MAIL}
            value={raw}
            onChange={(event) => setRaw(event.target.value)}
          />
          {tooLarge !== null ? (
            <p className="automation-test__warning tone-warning" role="alert">
              {tooLarge}
            </p>
          ) : null}
        </>
      ) : null}
      <div className="automation-test__actions">
        <Button variant="primary" disabled={blocked} onClick={run}>
          Run the test
        </Button>
        {running ? <Spinner label="Testing" /> : null}
      </div>
      <ErrorLine message={error} className="automation-test__error" />
      {results === null ? null : results.length === 0 ? (
        <p className="muted">No emails to test against in its folders yet.</p>
      ) : (
        <ul className="automation-runs" aria-label="Test results">
          {results.map((result, index) => (
            <DryRunResult key={index} result={result} />
          ))}
        </ul>
      )}
    </section>
  );
}
