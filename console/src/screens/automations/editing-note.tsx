import { CopyButton, useConfigPath } from '../../shared';
import { exampleAutomation } from './automation-model';

export function EditingAutomationsNote() {
  const configPath = useConfigPath();
  return (
    <div className="automations__note">
      <p>
        Automations are edited in config.toml for now. Changes apply when the Supervisor restarts.{' '}
        <code>{configPath}</code> <CopyButton text={configPath} label="Copy the config.toml path" />
      </p>
      <details>
        <summary>An example to start from</summary>
        <pre>{exampleAutomation}</pre>
        <CopyButton text={exampleAutomation} label="Copy the example" />
      </details>
      <p>
        Connect the mailbox first with <code>pelkrow mailbox add</code>: it keeps the app-specific password in the vault,
        never in config.toml.
      </p>
    </div>
  );
}
