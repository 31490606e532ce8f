// Installing: one click for the notifier extensions, or any install spec. Nothing is installed
// before the user approves what it asks for.
import { type FormEvent } from 'react';
import { Button } from '../../../look/kit';
import { useDraft, workKey } from '../../../store';
import type { Extension, PendingExtension } from '../../../records';
import { notifierExtensions } from './extension-model';

export function AddExtension({
  installed,
  pending,
  busy,
  onInstall,
}: {
  installed: readonly Extension[];
  pending: readonly PendingExtension[];
  busy: boolean;
  /** Starts the install (false when another action runs); `installed` is called once it went through. */
  onInstall: (spec: string, installed?: () => void) => boolean;
}) {
  const [spec, setSpec, clearSpec] = useDraft(workKey('settings', 'extensions', 'spec'), '');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = spec.trim();
    if (trimmed === '' || busy) return;
    onInstall(trimmed, () => clearSpec(spec));
  };
  return (
    <div className="endpoint-setup">
      <fieldset>
        <legend>Notifications</legend>
        <p className="setting__help">
          Get approvals and failed tasks in your chat. After installing, store the webhook in the vault (Settings › Secrets, or{' '}
          <code>pelkrow secret set &lt;name&gt;</code>).
        </p>
        <div className="ext-pending__actions">
          {notifierExtensions.map((notifier) => {
            const done = installed.some((extension) => extension.extensionId === notifier.id);
            // Its install already waits for approval: a second one would queue beside it.
            const waiting = pending.some((entry) => entry.extensionId === notifier.id && entry.replaces === null);
            return (
              <Button key={notifier.name} title={`Then store ${notifier.secret}`} disabled={busy || done || waiting} onClick={() => onInstall(notifier.spec)}>
                {done ? `${notifier.label} ✓` : `Add ${notifier.label}`}
              </Button>
            );
          })}
        </div>
      </fieldset>
      <form aria-label="Install an extension" noValidate onSubmit={(event) => void submit(event)}>
        <label className="endpoint-setup__field">
          From anywhere else{' '}
          <input
            type="text"
            value={spec}
            placeholder="npm:@scope/tool@1.2.3, git:https://…, index:name, claude-plugin:name@market"
            onChange={(event) => setSpec(event.target.value)}
          />
        </label>
        <p className="setting__help">
          A folder (absolute path), <code>git:&lt;url&gt;[#ref]</code>, <code>npm:&lt;name&gt;@&lt;exact version&gt;</code>,{' '}
          <code>index:&lt;name&gt;</code>, a Claude Code plugin <code>claude-plugin:&lt;name&gt;@&lt;marketplace&gt;</code>, or{' '}
          <code>marketplace:&lt;folder or git URL&gt;#&lt;plugin&gt;</code>. You approve what it asks for before anything is installed.
        </p>
        <Button type="submit" variant="primary" disabled={busy || spec.trim() === ''}>
          Review and install
        </Button>
      </form>
    </div>
  );
}
