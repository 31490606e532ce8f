// Rows of the artifacts a task produced: its diff, its check results, its summary and any
// other file.
import { useMemo, useState } from 'react';
import type { Artifact } from '../../../records';
import { formatBytes, formatDuration } from '../../../frame';
import { OutsideText, SafeName } from '../../../shared';
import { useArtifactContent, type ArtifactLoad } from '../../../store';
import { diffCounts } from '../diff-counts';
import { LazyDiffView } from '../lazy-diff';
import { artifactLink } from '../links';
import { parseGates } from '../model';
import { PlanArtifact } from '../workspace/plan-card';
import { Result, Row } from './row';

function Loading({ load, children }: { load: ArtifactLoad; children: (content: string) => React.ReactNode }) {
  if (load.status === 'loading') return <span className="muted">Loading artifact</span>;
  if (load.status === 'error') return <span className="tone-danger">Could not load: <OutsideText as="span" text={load.error} /></span>;
  return <>{children(load.content)}</>;
}

export function DiffRow({
  artifact,
  repo,
  taskId,
  onReview,
}: {
  artifact: Artifact;
  repo: string;
  taskId: string;
  onReview?: () => void;
}) {
  const load = useArtifactContent(artifact.id);
  const [shown, setShown] = useState(false);
  const counts = useMemo(() => (load.status === 'ready' ? diffCounts(load.content) : null), [load]);
  return (
    <Row tone="accent">
      <div className="tl__head">
        <span className="tl-tool__name">Diff</span>
        {counts !== null ? (
          <span className="tl-diff__stats">
            {counts.files} {counts.files === 1 ? 'file' : 'files'} <span className="tl-diff__add">+{counts.additions}</span>{' '}
            <span className="tl-diff__del">−{counts.deletions}</span>
          </span>
        ) : null}
      </div>
      <Result>
        <button type="button" className="link-button" aria-expanded={shown} onClick={() => setShown((open) => !open)}>
          {shown ? 'Hide diff' : 'Show diff'}
        </button>
        {onReview !== undefined ? (
          <>
            {' · '}
            <button type="button" className="link-button" onClick={onReview}>
              Review
            </button>
          </>
        ) : null}
      </Result>
      {shown ? (
        <div className="tl__detail">
          {load.status === 'ready' ? (
            <LazyDiffView text={load.content} repo={repo} taskId={taskId} />
          ) : (
            <Loading load={load}>{() => null}</Loading>
          )}
        </div>
      ) : null}
    </Row>
  );
}

export function GatesRow({ artifact }: { artifact: Artifact }) {
  const load = useArtifactContent(artifact.id);
  const report = useMemo(() => (load.status === 'ready' ? parseGates(load.content) : null), [load]);
  if (load.status === 'ready' && report !== null) {
    return (
      <Row tone={report.passed ? 'success' : 'danger'} glyph={report.passed ? '✓' : '✗'}>
        <div className="tl-gates">
          <span className={report.passed ? 'tone-success' : 'tone-danger'}>{report.passed ? 'Checks passed' : 'Checks failed'}</span>
          {report.results.map((result, index) => (
            <details
              key={index}
              className={`tl-gates__result${result.passed ? '' : ' tl-gates__result--failed'}`}
              open={!result.passed}
            >
              <summary>
                <span aria-hidden="true">{result.passed ? '✓' : '✗'}</span>
                <span className="tl-gates__name">
                  <SafeName text={result.name} />
                </span>
                <code className="tl-gates__cmd">
                  <SafeName text={Array.from(result.command).slice(0, 80).join('')} />
                </code>
                <span className="tl__time">
                  exit {result.exitCode}
                  {result.timedOut ? ' (timed out)' : ''} · {formatDuration(result.durationMs)}
                </span>
              </summary>
              <OutsideText as="pre" className="tr-pre" text={result.output === '' ? '(no output)' : result.output} />
            </details>
          ))}
        </div>
      </Row>
    );
  }
  return (
    <Row>
      <Loading load={load}>{(content) => <OutsideText as="pre" className="tr-pre" text={content} />}</Loading>
    </Row>
  );
}

export function SummaryRow({ artifact }: { artifact: Artifact }) {
  const load = useArtifactContent(artifact.id);
  return (
    <Row tone="success">
      <Loading load={load}>{(content) => <OutsideText className="tr-text" text={content} />}</Loading>
    </Row>
  );
}

export function ArtifactLine({ artifact }: { artifact: Artifact }) {
  const link = artifactLink(artifact);
  return (
    <Row glyph="▤">
      <span className="muted">
        {artifact.kind} ·{' '}
        {link === null ? (
          <SafeName text={artifact.name} />
        ) : link.kind === 'open' ? (
          <a href={link.href} target="_blank" rel="noopener noreferrer">
            <SafeName text={artifact.name} />
          </a>
        ) : (
          <a href={link.href} download={link.name}>
            <SafeName text={artifact.name} />
          </a>
        )}{' '}
        · {formatBytes(artifact.size)}
      </span>
    </Row>
  );
}

export function ArtifactRow({ artifact }: { artifact: Artifact }) {
  if (artifact.kind === 'plan') return <PlanArtifact artifact={artifact} fallback={<ArtifactLine artifact={artifact} />} />;
  return <ArtifactLine artifact={artifact} />;
}
