import { z } from 'zod';

/** How new tasks are routed to models. */
export const Preset = z.enum(['frugal', 'balanced', 'advisor', 'max_quality', 'offline', 'claude_only']);
export type Preset = z.infer<typeof Preset>;

/** Answer of getPreset; body and answer of setPreset. */
export const PresetChoice = z.object({ preset: Preset });
export type PresetChoice = z.infer<typeof PresetChoice>;
