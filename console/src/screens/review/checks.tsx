// The checks and the browser check of the side column.
import type { Artifact } from '../../records';
import { formatDuration } from '../../frame';
import { Spinner, SrOnly } from '../../look';
import { OutsideText } from '../../shared/outside-text';
import { useArtifactContent } from '../../store';
import { artifactLink } from '../conversation/links';
import { parseGates } from '../conversation/model';
import { listedFindings, parseBrowserCheck, screenshotLabels, screenshotsByPage } from './browser-check';
import { SafeName } from '../../shared';

export function GatesChecksList({ artifact }: { artifact: Pick<Artifact, 'id'> }) {
  const load = useArtifactContent(artifact.id);
  if (load.status === 'loading') return <Spinner label="Loading checks" />;
  if (load.status === 'error') return <p className="tone-danger">Could not load: <OutsideText as="span" text={load.error} /></p>;
  const report = parseGates(load.content);
  if (report === null) return <OutsideText as="pre" className="tr-pre" text={load.content} />;
  return (
    <ul className="checks" aria-label="Checks">
      {report.results.map((result, index) => (
        <li key={index}>
          <span className={result.passed ? 'tone-success' : 'tone-danger'} aria-hidden="true">
            {result.passed ? '✓' : '✗'}
          </span>{' '}
          <SafeName text={result.name} />
          <SrOnly>{result.passed ? ' passed' : ' failed'}</SrOnly>
          {result.summary !== undefined ? (
            <>
              {' '}
              <OutsideText as="span" className="muted" text={result.summary} />
            </>
          ) : null}{' '}
          <span className="muted">{formatDuration(result.durationMs)}</span>
        </li>
      ))}
    </ul>
  );
}

export function BrowserCheckView({
  artifact,
  artifacts,
}: {
  artifact: Pick<Artifact, 'id'>;
  /** The task's artifacts, which say what each screenshot is. */
  artifacts: readonly Artifact[];
}) {
  const load = useArtifactContent(artifact.id);
  if (load.status === 'loading') return <Spinner label="Loading the browser check" />;
  if (load.status === 'error') return <p className="tone-danger">Could not load: <OutsideText as="span" text={load.error} /></p>;
  const report = parseBrowserCheck(load.content);
  if (report === null) return <p className="muted">The browser check report could not be read.</p>;
  const { shown, more } = listedFindings(report.findings);
  return (
    <div className="review-browser">
      {shown.length === 0 ? (
        <p className="muted">No new problems in the browser.</p>
      ) : (
        <ul className="checks" aria-label="Browser findings">
          {shown.map((finding, index) => (
            <li key={index}>
              {finding.failing ? (
                <span className="tone-danger">
                  <SrOnly>Over threshold: </SrOnly>
                  <span aria-hidden="true">✗</span>
                </span>
              ) : (
                <span className="muted" aria-hidden="true">
                  •
                </span>
              )}{' '}
              <code>{finding.path ?? 'app'}</code> {finding.message}
            </li>
          ))}
          {more > 0 ? <li className="muted">{more} more in the checks output</li> : null}
        </ul>
      )}
      {screenshotsByPage(report.screenshots).map((page) => (
        <figure key={page.path} className="review-browser__page">
          <figcaption>
            <code>{page.path}</code>
          </figcaption>
          <div className="review-browser__shots">
            {page.shots.map((shot, index) => {
              const label = screenshotLabels[shot.shot];
              // The artifact's own media type decides: only safe images are shown and opened.
              const known = artifacts.find((entry) => entry.id === shot.artifactId);
              const link = known === undefined ? null : artifactLink(known);
              if (link === null) {
                return (
                  <span key={index} className="muted">
                    {label}
                  </span>
                );
              }
              if (link.kind === 'download') {
                return (
                  <a key={index} href={link.href} download={link.name}>
                    {label}
                  </a>
                );
              }
              return (
                <a key={index} className="review-browser__shot" href={link.href} target="_blank" rel="noopener noreferrer">
                  <img src={link.href} alt={`${label}: ${page.path}`} loading="lazy" />
                  <span>{label}</span>
                </a>
              );
            })}
          </div>
        </figure>
      ))}
    </div>
  );
}
