import type { UsageWindow } from '../records';
import { countdownTo, formatPercent, usageWindowName } from '../frame/format';

export interface UsageWindowView {
  limited: boolean;
  label: string;
  countdown: string | null;
  usage: string | null;
}

export function usageWindowView(window: UsageWindow, now: number): UsageWindowView {
  const limited = window.state === 'limited';
  const label = limited ? (window.reason === 'headroom' ? 'paused: headroom reserve' : 'paused: usage limit') : 'open';
  let countdown: string | null = null;
  if (limited) {
    const reset = countdownTo(window.resetAt, now);
    const probe = countdownTo(window.probeAt, now);
    countdown = reset !== null ? `resets in ${reset}` : probe !== null ? `probing in ${probe}` : null;
  } else {
    const reset = countdownTo(window.usageResetAt, now);
    countdown = reset !== null ? `window resets in ${reset}` : null;
  }
  let usage: string | null = null;
  if (window.utilization !== null) {
    const name = window.usageWindow !== null ? `${usageWindowName(window.usageWindow)} window ` : '';
    usage = `${name}${formatPercent(window.utilization)} used (Pelkrow ${formatPercent(window.pelkrowShare)})`;
  }
  return { limited, label, countdown, usage };
}
