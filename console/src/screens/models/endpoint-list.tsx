// The configured endpoints with their health, models and self-test scores.
import { formatAgo } from '../../frame/format';
import { endpointClass } from '../../frame/model-class';
import { Badge, Dot, EmptyState, ModelChip } from '../../look/kit';
import { useNow, useStoreSelector } from '../../store';
import { latestQualifications, selfTestScore } from './selftest-model';
import { SafeName, OutsideText, outsideName } from '../../shared';

export function EndpointList() {
  const endpoints = useStoreSelector((state) => state.endpoints);
  const qualifications = useStoreSelector((state) => state.qualifications);
  const now = useNow(10_000);
  if (endpoints.length === 0) {
    return (
      <EmptyState title="No endpoints configured">
        Add a model above, add an <code>[[endpoints]]</code> entry to <code>config.toml</code>, or run <code>pnpm pelkrow endpoints add</code>{' '}
        from a source checkout.
      </EmptyState>
    );
  }
  const latest = latestQualifications(qualifications);
  return (
    <ul className="endpoint-cards line-list" aria-label="Model endpoints">
      {endpoints.map((endpoint) => {
        const health = endpoint.health;
        const tone = health === null ? 'neutral' : health.ok ? 'success' : 'danger';
        const state = health === null ? 'unchecked' : health.ok ? 'healthy' : 'down';
        return (
          <li key={endpoint.name} className="side-card" aria-label={outsideName(endpoint.name)}>
            <div className="side-card__head">
              <Dot tone={tone} label={state} />
              <span className="side-card__title">
                <SafeName text={endpoint.name} />
              </span>
              <ModelChip kind={endpointClass(endpoint)} compact />
              <span className="muted">{health === null ? 'unchecked' : `${Math.round(health.latencyMs)} ms`}</span>
            </div>
            <p className="endpoint-cards__url">
              <SafeName text={endpoint.baseUrl} />
            </p>
            {health !== null && !health.ok && health.error ? <OutsideText className="endpoint-cards__error" text={health.error} /> : null}
            {health !== null && health.models.length > 0 ? (
              <ul className="endpoint-cards__models">
                {health.models.map((model) => {
                  const found = latest.get(`${endpoint.name}:${model}`);
                  const report = found?.report ?? null;
                  return (
                    <li key={model}>
                      <span className="mono">{model}</span>{' '}
                      <span className="muted">
                        {report !== null ? `self-test ${selfTestScore(report)}` : 'not tested'}
                        {report !== null ? ` · ${Math.round(report.contextTokens / 1000)}k ctx` : ''}
                      </span>
                    </li>
                  );
                })}
              </ul>
            ) : null}
            <p className="side-card__meta">
              {endpoint.style}
              {health !== null ? ` · checked ${formatAgo(health.checkedAt, now)}` : ''}{' '}
              {endpoint.tags.map((tag) => (
                <Badge key={tag}>{tag}</Badge>
              ))}
            </p>
          </li>
        );
      })}
    </ul>
  );
}
