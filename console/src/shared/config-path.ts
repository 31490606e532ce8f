import { useEffect, useState } from 'react';
import { getShellStatus, insideShell } from '../frame/shell';

export const DEFAULT_CONFIG_PATH = '~/.pelkrow/config.toml';

/** config.toml inside a home folder, joined with the separator the folder's own text uses. */
export function configPathIn(home: string): string {
  const separator = home.includes('\\') && !home.includes('/') ? '\\' : '/';
  return home.endsWith(separator) ? `${home}config.toml` : `${home}${separator}config.toml`;
}

/**
 * The config.toml of the home folder in use: inside the desktop shell the shell's own home (its
 * Supervisor status names it, and it may be a PELKROW_HOME of its own); in a browser the default.
 */
export function useConfigPath(): string {
  const [path, setPath] = useState(DEFAULT_CONFIG_PATH);
  useEffect(() => {
    if (!insideShell()) return;
    let live = true;
    getShellStatus().then(
      (status) => {
        if (live && status.home !== '') setPath(configPathIn(status.home));
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return path;
}
