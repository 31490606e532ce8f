// The MCP servers tasks get; only those attached with Pelkrow itself can be removed here.
import type { ApiClient } from '../../../api';
import { Badge, Button, Spinner } from '../../../look/kit';
import { useKeyedAction, workKey } from '../../../store';
import { ErrorLine, outsideName, OutsideText, SafeName, useLoader } from '../../../shared';

/** A removal belongs to its server: busy in every view of it, sent once, its failure kept. */
function RemoveServer({ api, name, onRemoved }: { api: ApiClient; name: string; onRemoved: () => void }) {
  const { busy, error, run } = useKeyedAction(workKey('mcp', name, 'remove'), `Remove ${name}`);
  return (
    <>
      <Button size="sm" variant="ghost" disabled={busy} onClick={() => run(() => api.removeMcpServer(name), onRemoved)}>
        {busy ? 'Removing…' : 'Remove'}
      </Button>
      <ErrorLine className="claude-settings__error" message={error} />
    </>
  );
}

export function McpServersList({ api }: { api: ApiClient }) {
  const servers = useLoader(() => api.listMcpServers());
  const shownError = servers.error;
  const list = servers.data?.servers;
  return (
    <div>
      {shownError !== null ? (
        <p className="claude-settings__error" role="alert">
          <OutsideText as="span" text={shownError} />
        </p>
      ) : null}
      {list === undefined ? (
        servers.error === null ? <Spinner label="Reading the MCP servers" /> : null
      ) : list.length === 0 ? (
        <p className="muted">
          No MCP servers yet. Attach one with <code>pelkrow mcp add</code>, or install an extension that brings one.
        </p>
      ) : (
        <ul className="endpoint-cards" aria-label="MCP servers">
          {list.map((server) => (
            <li key={`${server.repo ?? '*'}\n${server.name}`} className="side-card" aria-label={outsideName(server.name)}>
              <p className="side-card__head">
                <strong>
                  <SafeName text={server.name} />
                </strong>{' '}
                <span className="muted">
                  {server.transport} · {server.repo !== null ? <SafeName text={server.repo} /> : 'every project'}
                </span>{' '}
                <Badge tone={server.enabled ? 'success' : 'neutral'}>{server.enabled ? 'On' : 'Off'}</Badge>
              </p>
              <code>
                <SafeName text={server.target} />
              </code>
              {server.hosts.length > 0 ? (
                <p className="side-card__meta">
                  Reaches <SafeName text={server.hosts.join(', ')} />
                </p>
              ) : null}
              {server.note !== null ? <OutsideText className="tone-warning" text={server.note} /> : null}
              {server.origin === 'pelkrow' ? (
                <RemoveServer api={api} name={server.name} onRemoved={servers.reload} />
              ) : null}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
