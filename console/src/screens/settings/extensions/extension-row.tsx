// One installed extension: what it adds and may do, where it is on, update and remove.
import { Badge, Button } from '../../../look/kit';
import type { Extension } from '../../../records';
import { contributesLine, enablementLine, permissionLines } from './extension-model';
import { SafeName, OutsideText, outsideName } from '../../../shared';

export function ExtensionRow({
  extension,
  busy,
  onEnable,
  onUpdate,
  onRemove,
}: {
  extension: Extension;
  busy: boolean;
  onEnable: (enabled: boolean) => void;
  onUpdate: () => void;
  onRemove: () => void;
}) {
  const name = extension.displayName ?? extension.extensionId;
  const where = enablementLine(extension);
  return (
    <li className="side-card" aria-label={outsideName(name)}>
      <p className="side-card__head">
        <strong>
          <SafeName text={name} />
        </strong>{' '}
        <span className="muted">
          <SafeName text={extension.version} />
        </span>{' '}
        <Badge tone={where === 'Off' ? 'neutral' : 'success'}>{where}</Badge>
      </p>
      {extension.description !== null ? <OutsideText text={extension.description} /> : null}
      <p className="side-card__meta">Adds {contributesLine(extension.contributes)}</p>
      <details>
        <summary>What it may do</summary>
        <ul className="ext-permissions">
          {permissionLines(extension.permissions).map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
        <p className="side-card__meta">
          {extension.format} from <SafeName text={extension.resolved} /> · <SafeName text={extension.integrity} />
        </p>
      </details>
      <div className="ext-pending__actions">
        <label>
          <input
            type="checkbox"
            role="switch"
            checked={extension.enablement.global}
            disabled={busy}
            onChange={(event) => onEnable(event.target.checked)}
          />{' '}
          On everywhere
        </label>
        <Button size="sm" disabled={busy} onClick={onUpdate}>
          Check for update
        </Button>
        <Button size="sm" variant="ghost" disabled={busy} onClick={onRemove}>
          Remove
        </Button>
      </div>
    </li>
  );
}
