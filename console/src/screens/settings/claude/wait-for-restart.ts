// Waits for a restarting Supervisor to come back with the saved Claude choice in force.
import type { ApiClient } from '../../../api';
import type { ClaudeSettings } from '../../../records';
import { RESTART_POLL_MS, RESTART_WAIT_MS } from './claude-model';

type ClaudeReader = Pick<ApiClient, 'getClaude'>;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The first answer without `restartRequired`; none at the deadline or once `wanted` fails. */
export async function waitForRestart(
  api: ClaudeReader,
  wanted: () => boolean,
  options: { deadlineMs?: number; pollMs?: number; now?: () => number } = {},
): Promise<ClaudeSettings | null> {
  const now = options.now ?? Date.now;
  const deadline = now() + (options.deadlineMs ?? RESTART_WAIT_MS);
  while (now() < deadline && wanted()) {
    await pause(options.pollMs ?? RESTART_POLL_MS);
    if (!wanted()) return null;
    const answer = await api.getClaude().catch(() => null);
    if (answer !== null && !answer.restartRequired) return answer;
  }
  return null;
}
