import { z } from 'zod';
import { Timestamp } from './primitives';

export const WorkerSlot = z.object({
  slot: z.number().int().positive(),
  paused: z.boolean(),
  // The task the slot runs now.
  taskId: z.string().nullable(),
});
export type WorkerSlot = z.infer<typeof WorkerSlot>;

export const Workers = z.object({
  workers: z.array(WorkerSlot),
  allPaused: z.boolean(),
});
export type Workers = z.infer<typeof Workers>;

/** Path parameters of pauseWorker and resumeWorker; the slot arrives as text. */
export const SlotParam = z.object({
  slot: z.coerce.number().int().min(1).max(32),
});
export type SlotParam = z.infer<typeof SlotParam>;

/** The stop-all switch. */
export const StopAllState = z.object({
  engaged: z.boolean(),
  engagedAt: Timestamp.nullable(),
  by: z.string().nullable(),
});
export type StopAllState = z.infer<typeof StopAllState>;
