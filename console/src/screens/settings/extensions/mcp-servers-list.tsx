// The MCP servers tasks get; only those attached with Pelkrow itself can be removed here.
import { useState } from 'react';
import type { ApiClient } from '../../../api';
import { Badge, Button, Spinner } from '../../../look/kit';
import { failureText, useLoader } from '../../../shared';
import { SafeName, OutsideText, outsideName } from '../../../shared';

export function McpServersList({ api }: { api: ApiClient }) {
  const servers = useLoader(() => api.listMcpServers());
  const [error, setError] = useState<string | null>(null);
  const [removing, setRemoving] = useState<string | null>(null);
  const remove = async (name: string) => {
    setRemoving(name);
    setError(null);
    try {
      await api.removeMcpServer(name);
      servers.reload();
    } catch (caught) {
      setError(failureText(caught));
    } finally {
      setRemoving(null);
    }
  };
  const shownError = error ?? servers.error;
  const list = servers.data?.servers;
  return (
    <div>
      {shownError !== null ? (
        <p className="claude-settings__error" role="alert">
          {shownError}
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
                <Button size="sm" variant="ghost" disabled={removing !== null} onClick={() => void remove(server.name)}>
                  Remove
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
