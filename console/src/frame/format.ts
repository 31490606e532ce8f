// Text formatters shared by every screen. Each rounds first and only then picks its unit,
// so a value never shows as "60s" or "1000k".
import { timeOf } from '../store';

const pad2 = (n: number) => String(n).padStart(2, '0');

export function formatCountdown(ms: number): string {
  if (!Number.isFinite(ms) || ms <= 0) return 'now';
  const total = Math.ceil(ms / 1000);
  const days = Math.floor(total / 86_400);
  const hours = Math.floor((total % 86_400) / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  if (days > 0) return `${days}d ${hours}h`;
  if (hours > 0) return `${hours}h ${pad2(minutes)}m`;
  if (minutes > 0) return `${minutes}m ${pad2(seconds)}s`;
  return `${seconds}s`;
}

export function countdownTo(time: string | null | undefined, now: number): string | null {
  if (time === null || time === undefined) return null;
  return formatCountdown(timeOf(time) - now);
}

export function formatDuration(ms: number): string {
  if (!Number.isFinite(ms)) return formatCountdown(ms);
  const whole = Math.max(0, Math.round(ms));
  if (whole < 1000) return `${whole} ms`;
  const tenths = Math.round(ms / 100) / 10;
  if (tenths < 60) return `${tenths.toFixed(1)} s`;
  return formatCountdown(ms);
}

export function formatMoney(dollars: number): string {
  if (!Number.isFinite(dollars)) return '$0';
  const sign = dollars < 0 ? '-' : '';
  const size = Math.abs(dollars);
  const fine = Math.round(size * 10_000) / 10_000;
  if (fine === 0) return '$0';
  if (fine < 0.01) return `${sign}$${fine.toFixed(4)}`;
  return `${sign}$${size.toFixed(2)}`;
}

export function formatCount(n: number): string {
  if (!Number.isFinite(n) || Math.abs(n) < 1000) return String(n);
  const sign = n < 0 ? '-' : '';
  const size = Math.abs(n);
  if (size < 10_000) return `${sign}${(Math.round(size / 100) / 10).toFixed(1)}k`;
  const thousands = Math.round(size / 1000);
  if (thousands < 1000) return `${sign}${thousands}k`;
  return `${sign}${(Math.round(size / 100_000) / 10).toFixed(1)}M`;
}

export function formatAgo(time: string, now: number): string {
  const age = now - timeOf(time);
  if (!Number.isFinite(age)) return '—';
  if (age < 45_000) return 'just now';
  const minutes = Math.round(age / 60_000);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.round(age / 3_600_000);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.round(age / 86_400_000)}d ago`;
}

export function formatClock(time: string): string {
  const at = timeOf(time);
  if (!Number.isFinite(at)) return '';
  return new Date(at).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
}

/** A moment as the console writes it: the clock today, the day and clock otherwise; no seconds. */
export function formatWhen(time: string, now: number = Date.now()): string {
  const at = timeOf(time);
  if (!Number.isFinite(at)) return '—';
  const date = new Date(at);
  const clock = date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
  if (date.toDateString() === new Date(now).toDateString()) return clock;
  const sameYear = date.getFullYear() === new Date(now).getFullYear();
  const day = date.toLocaleDateString(undefined, { day: 'numeric', month: 'short', ...(sameYear ? {} : { year: 'numeric' }) });
  return `${day}, ${clock}`;
}

export function formatPercent(fraction: number): string {
  return `${Math.round(fraction * 100)}%`;
}

/**
 * Cuts a text to at most `max` characters (code points, so a surrogate pair is never split),
 * ending a cut text with "…". `trimEnd` drops the white space left before the ellipsis.
 */
export function cutText(text: string, max: number, trimEnd = false): string {
  const chars = Array.from(text);
  if (chars.length <= max) return text;
  const kept = chars.slice(0, Math.max(0, max - 1)).join('');
  return `${trimEnd ? kept.trimEnd() : kept}…`;
}

export function collapseSpace(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

export function clipLine(text: string, max = 100): string {
  return cutText(collapseSpace(text), max);
}

const NUMBER_WORDS: Readonly<Record<string, string>> = { one: '1', five: '5', seven: '7' };
const WINDOW_NAME = /^([A-Za-z0-9]+)_(hour|day|week)s?$/;

export function usageWindowName(name: string): string {
  const match = WINDOW_NAME.exec(name);
  if (match === null) return name.replace(/_/g, ' ');
  const [, word, unit] = match;
  const count = Object.hasOwn(NUMBER_WORDS, word) ? NUMBER_WORDS[word] : word;
  return `${count}-${unit}`;
}

export function formatBytes(bytes: number): string {
  const whole = Math.round(bytes);
  if (!Number.isFinite(whole) || whole < 1024) return `${whole} B`;
  const kib = Math.round(bytes / 102.4) / 10;
  if (kib < 1024) return `${kib.toFixed(1)} KB`;
  return `${(Math.round(bytes / (1024 * 102.4)) / 10).toFixed(1)} MB`;
}
