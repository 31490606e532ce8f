// Self-tests of the local models: the latest result of each, and starting one.
import { formatAgo, formatCount, formatDuration } from '../../frame/format';
import { modelClass } from '../../frame/model-class';
import { Button, Card, Meter, ModelChip, Spinner } from '../../look/kit';
import type { Qualification, RoleRoute } from '../../records';
import { useKeyedAction, useNow, usePelkrowStore, useStoreSelector, workKey } from '../../store';
import { latestQualifications, qualificationRates, selfTestRefs } from './selftest-model';
import { OutsideText } from '../../shared';

export function QualificationReportView({ qualification, now }: { qualification: Qualification; now: number }) {
  const report = qualification.report;
  if (qualification.state === 'failed' || report === null) {
    return <OutsideText className="selftest__error" text={`Self-test failed${qualification.error ? `: ${qualification.error}` : ''}`} />;
  }
  return (
    <div className="scores">
      <ul className="line-list" aria-label="Success rates">
        {qualificationRates(report).map((row) => (
          <li key={row.key} className="scores__row">
            <span>{row.label}</span>
            <span className="scores__value">{row.text}</span>
            <Meter value={row.rate} highlight={row.rate} tone={row.tone} label={`${row.label}: ${row.text}`} />
          </li>
        ))}
      </ul>
      <dl className="facts">
        <div className="facts__item">
          <dt>Speed</dt>
          <dd>{report.tokensPerSecond === null ? 'not reported' : `${report.tokensPerSecond.toFixed(1)} tokens/s`}</dd>
        </div>
        <div className="facts__item">
          <dt>Usable context</dt>
          <dd>{formatCount(report.contextTokens)} tokens</dd>
        </div>
        <div className="facts__item">
          <dt>Tested</dt>
          <dd>
            {formatAgo(qualification.endedAt ?? qualification.startedAt, now)} · took {formatDuration(report.durationMs)}
          </dd>
        </div>
      </dl>
      {report.notes.length > 0 ? (
        <ul className="notes" aria-label="Findings">
          {report.notes.map((note) => (
            <li key={note}>{note}</li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

export function SelfTestCard({ modelRef, latest }: { modelRef: string; latest: Qualification | undefined }) {
  const store = usePelkrowStore();
  const endpoints = useStoreSelector((state) => state.endpoints);
  const now = useNow(30_000);
  // The start belongs to the model: busy in every view of it, sent once.
  const { busy: starting, error, run } = useKeyedAction(workKey('model', modelRef, 'self-test'), `Self-test ${modelRef}`);
  const running = latest?.state === 'running';
  const start = () => run(() => store.qualify(modelRef));
  const action = running ? (
    <span>
      <Spinner label="Self-test running" /> Running…
    </span>
  ) : (
    <Button size="sm" disabled={starting} onClick={start}>
      {starting ? 'Starting…' : 'Run self-test'}
    </Button>
  );
  return (
    <Card className="selftest" aria-label={`Self-test of ${modelRef}`} title={<ModelChip kind={modelClass(modelRef, endpoints)} model={modelRef} />} actions={action}>
      {error !== null ? (
        <p className="selftest__error" role="alert">
          <OutsideText as="span" text={error} />
        </p>
      ) : null}
      {running && latest !== undefined ? (
        <p className="selftest__meta">
          Testing tool calls, JSON, edit formats, speed and context… started {formatAgo(latest.startedAt, now)}.
        </p>
      ) : latest !== undefined ? (
        <QualificationReportView qualification={latest} now={now} />
      ) : (
        <p className="selftest__meta">Not tested yet. A self-test takes a few minutes.</p>
      )}
    </Card>
  );
}

export function SelfTests({ roles }: { roles: readonly RoleRoute[] }) {
  const endpoints = useStoreSelector((state) => state.endpoints);
  const qualifications = useStoreSelector((state) => state.qualifications);
  const refs = selfTestRefs(endpoints, roles, qualifications);
  const latest = latestQualifications(qualifications);
  return (
    <section className="section-body" aria-labelledby="self-tests">
      <h2 className="section-title" id="self-tests">
        Self-tests <span className="muted">Tool calls, JSON, edit formats, speed and usable context per local model</span>
      </h2>
      {refs.length === 0 ? (
        <p className="muted">No local models found on the configured endpoints.</p>
      ) : (
        <div className="selftest-grid">
          {refs.map((ref) => (
            <SelfTestCard key={ref} modelRef={ref} latest={latest.get(ref)} />
          ))}
        </div>
      )}
    </section>
  );
}
