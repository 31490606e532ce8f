// Waits for a restarting Supervisor to come back with what was saved in force.
import { useEffect, useRef } from 'react';
import { useWorkBusy, workKey, type UserWork } from '../../../store';
import { RESTART_POLL_MS, RESTART_WAIT_MS } from './claude-model';

/**
 * The wait for a restart asked for in Settings, kept with the user's work: every view that
 * shows a restart banner sees it, and the hub reads the settings again once it ends.
 */
export const SUPERVISOR_RESTART = workKey('settings', 'restart');

export const RESTART_LATE = 'The Supervisor has not come back yet; check that it is running.';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The first answer without `restartRequired`; none at the deadline or once `wanted` fails. */
export async function waitForRestart<T extends { restartRequired: boolean }>(
  read: () => Promise<T>,
  wanted: () => boolean,
  options: { deadlineMs?: number; pollMs?: number; now?: () => number } = {},
): Promise<T | null> {
  const now = options.now ?? Date.now;
  const deadline = now() + (options.deadlineMs ?? RESTART_WAIT_MS);
  while (now() < deadline && wanted()) {
    await pause(options.pollMs ?? RESTART_POLL_MS);
    if (!wanted()) return null;
    const answer = await read().catch(() => null);
    if (answer !== null && !answer.restartRequired) return answer;
  }
  return null;
}

/**
 * Starts the wait for a restart under SUPERVISOR_RESTART unless one runs already (a save during
 * the wait joins it). Its failure says the Supervisor did not come back in time.
 */
export function startRestartWait(work: UserWork, read: () => Promise<{ restartRequired: boolean }>): void {
  work.run(
    SUPERVISOR_RESTART,
    async () => {
      if ((await waitForRestart(read, () => true)) === null) throw new Error(RESTART_LATE);
    },
    { label: 'Restart the Supervisor' },
  );
}

/** Calls `reread` each time a wait for a restart ends, however it ended. */
export function useAfterRestart(reread: () => void): boolean {
  const restarting = useWorkBusy(SUPERVISOR_RESTART);
  const was = useRef(restarting);
  const latest = useRef(reread);
  useEffect(() => {
    latest.current = reread;
  });
  useEffect(() => {
    if (was.current && !restarting) latest.current();
    was.current = restarting;
  }, [restarting]);
  return restarting;
}
