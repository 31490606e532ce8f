// Where the rest of the configuration lives: config.toml in the Pelkrow home, and the vault.
import { useEffect, useState } from 'react';
import { getShellStatus, shellMarker } from '../../frame/shell';

export function configPath(home: string): string {
  return `${home.replace(/[/\\]+$/, '')}/config.toml`;
}

export function ConfigElsewhere() {
  const [path, setPath] = useState<string | null>(null);
  useEffect(() => {
    if (shellMarker() === null) return;
    let live = true;
    getShellStatus().then(
      (status) => {
        if (live && status.home !== '') setPath(configPath(status.home));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <section className="settings__section" aria-labelledby="config-elsewhere">
      <h2 className="settings__section-title" id="config-elsewhere">
        Configured in config.toml
      </h2>
      <p>
        Endpoints, repos, integrations and secrets are not edited here. They live in{' '}
        {path !== null ? (
          <code>{path}</code>
        ) : (
          <>
            <code>config.toml</code> in your Pelkrow home (<code>~/.pelkrow</code>, or <code>$PELKROW_HOME</code>)
          </>
        )}{' '}
        and in the vault (<code>pelkrow endpoints</code>, <code>pelkrow secret</code>). Changes made here are saved beside it in{' '}
        <code>settings.json</code> and never rewrite your config.toml.
      </p>
    </section>
  );
}
