// The setup wizard's stored progress, as far as the frame needs it to offer the wizard on first run.

export const SETUP_STEP_IDS = ['checks', 'image', 'claude', 'endpoint', 'git', 'preset', 'phone', 'demo'] as const;
export type SetupStepId = (typeof SETUP_STEP_IDS)[number];
export type SetupStepStatus = 'todo' | 'done' | 'skipped';

export interface SetupProgress {
  current: SetupStepId;
  steps: Record<SetupStepId, SetupStepStatus>;
  dismissed: boolean;
  demoTaskId: string | null;
}

export const SETUP_STORAGE_KEY = 'pelkrow.setup.v1';

export function newSetupProgress(): SetupProgress {
  const steps = Object.fromEntries(SETUP_STEP_IDS.map((id) => [id, 'todo'])) as Record<SetupStepId, SetupStepStatus>;
  return { current: 'checks', steps, dismissed: false, demoTaskId: null };
}

const isStepId = (value: unknown): value is SetupStepId =>
  typeof value === 'string' && (SETUP_STEP_IDS as readonly string[]).includes(value);
const isStatus = (value: unknown): value is SetupStepStatus => value === 'todo' || value === 'done' || value === 'skipped';

/** Reads stored progress, repairing each field on its own; nothing readable gives a fresh start. */
export function readSetupProgress(text: string | null | undefined): SetupProgress {
  const progress = newSetupProgress();
  if (text === null || text === undefined) return progress;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return progress;
  }
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return progress;
  const record = stored as Record<string, unknown>;
  const steps = record.steps !== null && typeof record.steps === 'object' ? (record.steps as Record<string, unknown>) : {};
  for (const id of SETUP_STEP_IDS) {
    const status = Object.hasOwn(steps, id) ? steps[id] : undefined;
    progress.steps[id] = isStatus(status) ? status : 'todo';
  }
  progress.current = isStepId(record.current) ? record.current : 'checks';
  progress.dismissed = record.dismissed === true;
  progress.demoTaskId = typeof record.demoTaskId === 'string' ? record.demoTaskId : null;
  return progress;
}

/** The stored progress text, or none when storage cannot be read. */
export function loadStoredSetup(): string | null {
  try {
    return globalThis.localStorage?.getItem(SETUP_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

export function setupFinished(progress: SetupProgress): boolean {
  return SETUP_STEP_IDS.every((id) => progress.steps[id] !== 'todo');
}

export function shouldOfferSetup(endpointCount: number, progress: SetupProgress): boolean {
  return endpointCount === 0 && !progress.dismissed && !setupFinished(progress);
}

/**
 * Marks the current step done or skipped and moves on: to the first later step still to do,
 * else to the step right after; the last step stays current.
 */
export function completeSetupStep(progress: SetupProgress, status: 'done' | 'skipped'): SetupProgress {
  const steps = { ...progress.steps, [progress.current]: status };
  const at = SETUP_STEP_IDS.indexOf(progress.current);
  const later = SETUP_STEP_IDS.slice(at + 1);
  const current = later.find((id) => steps[id] === 'todo') ?? later[0] ?? progress.current;
  return { ...progress, steps, current };
}

export function goToSetupStep(progress: SetupProgress, id: SetupStepId): SetupProgress {
  return { ...progress, current: id };
}

export function countSetupDone(progress: SetupProgress): number {
  return SETUP_STEP_IDS.filter((id) => progress.steps[id] !== 'todo').length;
}

/** Writes the progress; storage that refuses is ignored. */
export function storeSetupProgress(progress: SetupProgress): void {
  try {
    globalThis.localStorage?.setItem(SETUP_STORAGE_KEY, JSON.stringify(progress));
  } catch {
    // Nothing to do: the wizard works for this page load without it.
  }
}
