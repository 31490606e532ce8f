// Which model each role uses now, why, what it falls back to and what is configured.
import { Badge, ModelChip, SrOnly } from '../../look/kit';
import type { Roles } from '../../records';
import { useStoreSelector } from '../../store';
import { claudeModeLabels, presetLabels } from './models-labels';
import { modelChipKind } from '../approvals/budget';
import { SafeName, OutsideText } from '../../shared';

export function RolesTable({ roles }: { roles: Roles }) {
  const endpoints = useStoreSelector((state) => state.endpoints);
  return (
    <section aria-labelledby="roles-title">
      <h2 className="section-title" id="roles-title">
        Roles <span className="muted">Preset </span>
        <Badge tone="accent">{presetLabels[roles.preset] ?? <SafeName text={roles.preset} />}</Badge>
        <span className="muted"> · Claude </span>
        <Badge>{claudeModeLabels[roles.claudeMode] ?? <SafeName text={roles.claudeMode} />}</Badge>
      </h2>
      {/* A scroller keyboard users can reach to scroll it. */}
      <div style={{ overflowX: 'auto' }} tabIndex={0} role="region" aria-label="Roles table">
      <table className="table">
        <caption>
          <SrOnly>Models per role</SrOnly>
        </caption>
        <thead>
          <tr>
            <th scope="col">Role</th>
            <th scope="col">Does it now</th>
            <th scope="col">Why</th>
            <th scope="col">If that fails</th>
            <th scope="col">Configured</th>
          </tr>
        </thead>
        <tbody>
          {roles.roles.map((role) => (
            <tr key={role.role}>
              <th scope="row">{role.role}</th>
              <td>
                {role.current === null ? (
                  <Badge tone="danger">no model available</Badge>
                ) : (
                  <>
                    <ModelChip kind={modelChipKind(role.current.ref, role.current.executor, endpoints)} model={role.current.ref} />
                    {role.current.ref !== role.primary ? <Badge tone="warning">fallback</Badge> : null}
                  </>
                )}
              </td>
              <td>{role.why ? <OutsideText as="span" text={role.why} /> : <span className="muted">as configured</span>}</td>
              <td>
                {role.fallback.length === 0 ? (
                  <span className="muted">none</span>
                ) : (
                  <ol>
                    {role.fallback.map((ref) => (
                      <li key={ref}>
                        <code>
                          <SafeName text={ref} />
                        </code>
                      </li>
                    ))}
                  </ol>
                )}
              </td>
              <td>
                <code>
                  <SafeName text={role.primary} />
                </code>
                <span className="muted">
                  {' '}
                  · effort <SafeName text={role.effort ?? 'default'} />
                </span>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      </div>
    </section>
  );
}
