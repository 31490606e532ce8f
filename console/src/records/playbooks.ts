import { z } from 'zod';
import { Preset } from './presets';
import { DefinitionSource, FileProblem } from './roster';
import { TaskMode } from './task-values';
import { Timestamp } from './primitives';

export const PlaybookName = z
  .string()
  .regex(/^[a-z0-9][a-z0-9-]{0,63}$/, { message: 'lowercase letters, digits and "-"' });
export type PlaybookName = z.infer<typeof PlaybookName>;

export const PlaybookTrigger = z.discriminatedUnion('type', [
  z.object({ type: z.literal('manual') }),
  z.object({ type: z.literal('label'), label: z.string().min(1) }),
  z.object({ type: z.literal('schedule'), cron: z.string().min(1) }),
  z.object({ type: z.literal('mention'), text: z.string().min(1) }),
]);
export type PlaybookTrigger = z.infer<typeof PlaybookTrigger>;

export const PlaybookInput = z.object({
  name: z.string().regex(/^[a-z_][a-z0-9_]*$/),
  description: z.string(),
  required: z.boolean(),
  default: z.string().nullable(),
});
export type PlaybookInput = z.infer<typeof PlaybookInput>;

export const Playbook = z.object({
  name: PlaybookName,
  description: z.string(),
  source: DefinitionSource,
  file: z.string(),
  triggers: z.array(PlaybookTrigger),
  inputs: z.array(PlaybookInput),
  steps: z.string(),
  success: z.object({ checks: z.array(z.string()), criteria: z.array(z.string()) }),
  guardrails: z.object({ rules: z.array(z.string()), protectedPaths: z.array(z.string()) }),
  route: z.object({ mode: TaskMode.nullable(), preset: Preset.nullable() }),
});
export type Playbook = z.infer<typeof Playbook>;

export const PlaybookList = z.object({
  playbooks: z.array(Playbook),
  errors: z.array(FileProblem),
});
export type PlaybookList = z.infer<typeof PlaybookList>;

/** A configured schedule. */
export const Schedule = z.object({
  name: z.string(),
  cron: z.string(),
  repo: z.string(),
  prompt: z.string(),
  playbook: z.string().nullable().default(null),
  areas: z.array(z.string()).default([]),
  nextAt: Timestamp.nullable(),
  lastFireAt: Timestamp.nullable(),
  lastTaskId: z.string().nullable(),
});
export type Schedule = z.infer<typeof Schedule>;
