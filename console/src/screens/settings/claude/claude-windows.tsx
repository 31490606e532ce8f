// The Claude usage windows the store holds.
import { useNow, useStoreSelector } from '../../../store';
import { UsageWindowCard } from '../../../shared/usage-window-card';

export function ClaudeWindows() {
  const windows = useStoreSelector((state) => state.windows);
  const now = useNow(10_000);
  return (
    <section className="claude-settings__section" aria-label="Claude windows">
      {windows.length === 0 ? (
        <p className="muted">No Claude usage window reported yet.</p>
      ) : (
        windows.map((window) => <UsageWindowCard key={window.endpoint} window={window} now={now} />)
      )}
    </section>
  );
}
