import { z } from 'zod';
import { ClaudeAccountConfig, ClaudeSettingMode, Effort, ModelId, PoolMode, VaultKeyRef } from './claude';
import { Preset } from './presets';

// Mirrors the Supervisor's settings file, so keys are snake_case. Every group
// and key is optional (a save merges into what was saved), and unknown keys
// are refused at every level so that a typo never passes silently.
export const Settings = z.strictObject({
  preset: Preset.optional(),
  workers: z
    .strictObject({
      parallel: z.number().int().min(1).max(32).optional(),
    })
    .optional(),
  budgets: z
    .strictObject({
      api_usd_per_task: z.number().min(0).nullable().optional(),
      api_usd_per_day: z.number().min(0).nullable().optional(),
    })
    .optional(),
  routing: z
    .strictObject({
      max_fix_loops: z.number().int().min(0).max(10).optional(),
      ci_fix_loops: z.number().int().min(0).max(10).optional(),
      plan_approval: z.enum(['high', 'medium', 'never']).optional(),
      endpoint_pool: z.enum(['failover', 'spread']).optional(),
    })
    .optional(),
  approvals: z
    .strictObject({
      deliver_branch: z.enum(['ask', 'auto']).optional(),
      merge_pr: z.enum(['ask', 'auto', 'off']).optional(),
      allow_autonomous: z.boolean().optional(),
    })
    .optional(),
  claude: z
    .strictObject({
      headroom_percent: z.number().int().min(1).max(100).optional(),
      check_on_resume: z.enum(['unshipped', 'off']).optional(),
      effort: Effort.nullable().optional(),
      mode: ClaudeSettingMode.optional(),
      model: ModelId.optional(),
      api_key: VaultKeyRef.optional(),
      accounts: z.array(ClaudeAccountConfig).max(32).optional(),
      pool: PoolMode.optional(),
    })
    .optional(),
  compat: z
    .strictObject({
      user_claude: z.boolean().optional(),
    })
    .optional(),
});
export type Settings = z.infer<typeof Settings>;

export const SettingsState = z.object({
  // As running.
  current: Settings,
  // As saved; applies when the Supervisor restarts.
  saved: Settings,
  restartRequired: z.boolean(),
});
export type SettingsState = z.infer<typeof SettingsState>;
