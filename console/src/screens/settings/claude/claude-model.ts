// Pure pieces of the Claude access and accounts panels: modes, login states, badges, the
// account pool's save body and the checks of typed names and codes.
import type {
  ClaudeAccount,
  ClaudeAccountConfig,
  ClaudeChoice,
  ClaudeLoginStatus,
  ClaudeMode,
  ClaudeSettingMode,
  PoolMode,
} from '../../../records';
import type { Tone } from '../../../look/kit';
import { formatClock } from '../../../frame/format';
import { presetPicture, presetUsesClaude } from '../../../shared/preset-pictures';
import type { Outside } from '../../../shared/outside-text';

export interface ModeOption<V extends string> {
  value: V;
  label: string;
  description: string;
}

export const claudeModes: readonly ModeOption<ClaudeSettingMode>[] = [
  { value: 'off', label: 'Off', description: 'Local models only. Nothing is sent to Claude.' },
  {
    value: 'subscription',
    label: 'Subscription',
    description: 'Your own Claude plan (Pro, Max or Team). Log in below; usage counts against your plan’s limits.',
  },
  {
    value: 'api_key',
    label: 'API key',
    description: 'An Anthropic API key, billed per use. The key stays in Pelkrow’s encrypted vault.',
  },
];

export function isSettingMode(mode: string): mode is ClaudeSettingMode {
  return claudeModes.some((entry) => entry.value === mode);
}

export function claudeModeLabel(mode: ClaudeMode | string): string {
  const known = claudeModes.find((entry) => entry.value === mode);
  if (known !== undefined) return known.label;
  return mode === 'bedrock' ? 'Amazon Bedrock' : 'Vertex AI';
}

export type LoginState = 'logged_in' | 'logged_out' | 'expired' | 'not_used';

export function loginState(status: ClaudeLoginStatus): LoginState {
  if (status.mode !== 'subscription') return 'not_used';
  if (status.loggedIn) return 'logged_in';
  return status.lastLoginAt ? 'expired' : 'logged_out';
}

export const loginStateLabels: Readonly<Record<LoginState, { label: string; tone: Tone }>> = {
  logged_in: { label: 'Logged in', tone: 'success' },
  logged_out: { label: 'Not logged in', tone: 'neutral' },
  expired: { label: 'Login expired', tone: 'warning' },
  not_used: { label: 'No login needed', tone: 'neutral' },
};

export function loginSummary(status: ClaudeLoginStatus): Outside {
  switch (loginState(status)) {
    case 'logged_in':
      return `Logged in${status.email ? ` as ${status.email}` : ''}${status.subscriptionType ? ` (${status.subscriptionType})` : ''}.`;
    case 'expired':
      return 'The login no longer works: log in again.';
    case 'logged_out':
      return 'Not logged in yet.';
    case 'not_used':
      if (status.mode === 'api_key') return 'API-key mode: the key comes from the vault through the Gateway; no login needed.';
      if (status.mode === 'off') return 'Claude is off: local models do everything.';
      return `${claudeModeLabel(status.mode)}: credentials come from config.toml.`;
  }
}

export const poolModes: readonly ModeOption<PoolMode>[] = [
  { value: 'failover', label: 'One at a time', description: 'Use the first account until its usage window runs out, then the next.' },
  { value: 'spread', label: 'Share the work', description: 'Send each Claude step to the least busy account, so several work at once.' },
];

export function accountBadge(account: ClaudeAccount): { label: string; tone: Tone } {
  if (account.status === 'pending') return { label: 'From next start', tone: 'warning' };
  if (account.status === 'removed') return { label: 'Removed at next start', tone: 'neutral' };
  if (!account.enabled) return { label: 'Off', tone: 'neutral' };
  if (account.apiKey !== null && !account.apiKey.stored) return { label: 'Key missing', tone: 'danger' };
  if (account.window?.state === 'limited') {
    return { label: account.window.reason === 'headroom' ? 'Your share used' : 'Limit reached', tone: 'warning' };
  }
  if (account.running > 0) return { label: `${account.running} working`, tone: 'success' };
  return { label: 'Ready', tone: 'success' };
}

export function accountWindowLine(account: ClaudeAccount): string | null {
  const window = account.window;
  if (window === null) return null;
  const parts: string[] = [];
  if (typeof window.utilization === 'number') parts.push(`${Math.round(window.utilization * 100)}% of the window used`);
  const reset = window.state === 'limited' ? window.resetAt : window.usageResetAt;
  if (reset) parts.push(`resets ${formatClock(reset)}`);
  return parts.length === 0 ? null : parts.join(' · ');
}

/**
 * The further accounts a pool save keeps (all but `default` and the removed ones), each as the
 * settings file holds it: the running record carries resolved values (the default model, the
 * global headroom), and writing those back would pin them. `stored` is the settings record's
 * `claude.accounts`; an account without an entry there makes the save impossible.
 */
export function storedAccountConfigs(
  accounts: readonly ClaudeAccount[],
  stored: readonly ClaudeAccountConfig[] | undefined,
): { configs: ClaudeAccountConfig[] } | { missing: string } {
  const configs: ClaudeAccountConfig[] = [];
  for (const account of accounts) {
    if (account.name === 'default' || account.status === 'removed') continue;
    const entry = stored?.find((config) => config.name === account.name);
    if (entry === undefined) return { missing: account.name };
    configs.push(structuredClone(entry));
  }
  return { configs };
}

export function missingAccountMessage(name: string): string {
  return `The settings file holds no entry for the account “${name}”, so its own model, headroom and key cannot be kept: nothing was saved.`;
}

export function accountName(typed: string): string | null {
  const name = typed.trim().toLowerCase().replace(/\s+/g, '-');
  return /^[a-z0-9][a-z0-9_-]{0,23}$/.test(name) && name !== 'default' ? name : null;
}

export function cleanSignInCode(typed: string): string | null {
  const code = typed.trim();
  return code !== '' && !/[\r\n]/.test(code) ? code : null;
}

export interface PresetNote {
  tone: 'warning' | 'info';
  text: string;
}

export function presetNote(nextMode: string, preset: string | null | undefined): PresetNote | null {
  const picture = presetPicture(preset);
  const usesClaude = presetUsesClaude(picture.preset);
  if (nextMode === 'off') {
    if (picture.preset === 'max_quality' || picture.preset === 'claude_only') {
      return {
        tone: 'warning',
        text: `The ${picture.name} preset needs Claude to write the code: its tasks cannot start while Claude is off. Turn Claude on or pick another preset.`,
      };
    }
    if (usesClaude) {
      return { tone: 'info', text: `Claude is off, so the ${picture.name} preset’s Claude steps are skipped and local models do the rest.` };
    }
    return null;
  }
  if (!usesClaude) {
    return { tone: 'info', text: `The ${picture.name} preset does not use Claude: tasks stay on local models until you pick another preset.` };
  }
  return null;
}

export function modelSummary(choice: ClaudeChoice): Outside {
  return choice.effort ? `${choice.model} · effort ${choice.effort}` : `${choice.model} · default effort`;
}

export const RESTART_WAIT_MS = 60_000;
export const RESTART_POLL_MS = 1_000;

/** The provider's API-key prefix, as the key fields' placeholder. */
export const API_KEY_PLACEHOLDER = 'sk-ant-…';

/** The pool's save bodies: the stored entries with only the user's change made. */
export const poolBodies = {
  enable: (configs: readonly ClaudeAccountConfig[], name: string, enabled: boolean) => ({
    accounts: configs.map((config) => (config.name === name ? { ...config, enabled } : config)),
    restart: true,
  }),
  remove: (configs: readonly ClaudeAccountConfig[], name: string) => ({
    accounts: configs.filter((config) => config.name !== name),
    restart: true,
  }),
  add: (configs: readonly ClaudeAccountConfig[], config: ClaudeAccountConfig) => ({
    accounts: [...configs, config],
    restart: true,
  }),
};
