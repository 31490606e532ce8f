// The usage charts as data: series per model, one entry per day, the nice scale and the layout
// of each stacked bar. Computed once per loaded answer; hovering only reads it.
import type { Usage } from '../../records';
import { formatCount, formatMoney } from '../../frame/format';
import type { Outside } from '../../shared/outside-text';

export type UsageMetric = 'cost' | 'tokens';

export interface ChartSeries {
  key: string;
  label: Outside;
  kind: 'local' | 'claude' | 'other';
  /** 1 to 6 for a model of its own; none for "Other models". */
  slot: number | null;
}

export interface ChartDay {
  date: string;
  values: number[];
  total: number;
}

export interface UsageChart {
  metric: UsageMetric;
  series: ChartSeries[];
  days: ChartDay[];
  totals: number[];
  total: number;
  max: number;
  ticks: number[];
  summary: string;
}

const DAY_MS = 86_400_000;
const MAX_SERIES = 6;

export function formatMetric(metric: UsageMetric, value: number): string {
  return metric === 'cost' ? formatMoney(value) : formatCount(value);
}

interface ModelRow {
  model: string;
  kind: 'local' | 'claude';
  steps: number;
  inputTokens: number;
  outputTokens: number;
  costUsd: number;
}

function valueOf(row: ModelRow, metric: UsageMetric): number {
  return metric === 'cost' ? row.costUsd : row.inputTokens + row.outputTokens;
}

/** A number rounded to 12 significant digits, so 0.1 × 3 reads as 0.3. */
export function round12(value: number): number {
  return value === 0 ? 0 : Number(value.toPrecision(12));
}

/** The nice scale over a peak with `steps` steps: its top and ticks. */
export function niceScale(peak: number, steps = 4): { max: number; ticks: number[] } {
  if (!(peak > 0) || !Number.isFinite(peak)) return { max: 1, ticks: [0, 1] };
  const raw = peak / steps;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((factor) => round12(factor * power)).find((candidate) => candidate >= raw) ?? 10 * power;
  // Rounded first: 0.3 / 0.1 is 2.9999999999999996, whose ceiling would drop a whole step.
  const top = round12(Math.ceil(round12(peak / step)) * step);
  const ticks: number[] = [];
  for (let i = 0; round12(i * step) <= top; i++) ticks.push(round12(i * step));
  return { max: top, ticks };
}

function dayText(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

export function dayLabel(date: string): string {
  return new Date(`${date}T00:00:00Z`).toLocaleDateString(undefined, { month: 'short', day: 'numeric', timeZone: 'UTC' });
}

export function usageChart(usage: Usage, metric: UsageMetric, dayCount: number): UsageChart {
  const ranked = [...usage.total.models].sort(
    (a, b) => b.inputTokens + b.outputTokens - (a.inputTokens + a.outputTokens) || b.steps - a.steps,
  );
  const kept = ranked.length <= MAX_SERIES ? ranked : ranked.slice(0, MAX_SERIES - 1);
  const hasOther = ranked.length > MAX_SERIES;
  const ordered = [...kept].sort((a, b) => (a.kind === b.kind ? (a.model < b.model ? -1 : a.model > b.model ? 1 : 0) : a.kind === 'local' ? -1 : 1));
  const series: ChartSeries[] = ordered.map((row, index) => ({ key: row.model, label: row.model, kind: row.kind, slot: index + 1 }));
  if (hasOther) series.push({ key: 'other', label: 'Other models', kind: 'other', slot: null });
  const indexOf = new Map(series.map((entry, index) => [entry.key, index]));
  const otherIndex = hasOther ? series.length - 1 : -1;

  const byDate = new Map(usage.days.map((day) => [day.date, day]));
  const start = Date.parse(usage.since);
  const firstDay = Date.UTC(new Date(start).getUTCFullYear(), new Date(start).getUTCMonth(), new Date(start).getUTCDate());
  const days: ChartDay[] = [];
  for (let i = 0; i < dayCount; i++) {
    const date = dayText(firstDay + i * DAY_MS);
    const values = series.map(() => 0);
    for (const row of byDate.get(date)?.models ?? []) {
      const at = indexOf.get(row.model) ?? otherIndex;
      if (at >= 0) values[at] = round12(values[at] + valueOf(row, metric));
    }
    days.push({ date, values, total: round12(values.reduce((sum, value) => sum + value, 0)) });
  }
  const totals = series.map((_, index) => round12(days.reduce((sum, day) => sum + day.values[index], 0)));
  const total = round12(totals.reduce((sum, value) => sum + value, 0));
  let peak: ChartDay | null = null;
  for (const day of days) if (day.total > 0 && (peak === null || day.total > peak.total)) peak = day;
  const { max, ticks } = niceScale(peak?.total ?? 0);
  const what = metric === 'cost' ? 'Spend' : 'Tokens';
  const summary =
    total === 0 || peak === null
      ? `${what} per day over the last ${dayCount} days: none.`
      : `${what} per day over the last ${dayCount} days: ${formatMetric(metric, total)} in total across ${series.length} ${series.length === 1 ? 'model' : 'models'}; highest on ${dayLabel(peak.date)} at ${formatMetric(metric, peak.total)}.`;
  return { metric, series, days, totals, total, max, ticks, summary };
}

// Geometry of the chart, in pixels.
export const CHART = { height: 200, top: 10, right: 8, bottom: 24, left: 52, plotHeight: 166, baseline: 176, tooltipWidth: 180 } as const;

export interface BarPart {
  series: number;
  y: number;
  height: number;
  /** Corner radius of the top part; 0 for the others. */
  radius: number;
}

export interface BarLayout {
  x: number;
  width: number;
  column: number;
  parts: BarPart[];
}

export function plotWidth(width: number): number {
  return Math.max(1, width - CHART.left - CHART.right);
}

/**
 * One day's stacked bar: parts bottom-up in series order, each after the first drawn 2 px
 * shorter at its bottom for the gap. A part of 2 px or less has no room for the gap and keeps
 * its height instead of turning negative; parts of no height are left out.
 */
export function barLayout(day: ChartDay, index: number, dayCount: number, width: number, max: number): BarLayout {
  const column = plotWidth(width) / dayCount;
  const barWidth = Math.min(28, Math.max(2, column * 0.64));
  const x = CHART.left + index * column + (column - barWidth) / 2;
  const parts: BarPart[] = [];
  let bottom: number = CHART.baseline;
  day.values.forEach((value, series) => {
    if (!(value > 0)) return;
    const full = (value / max) * CHART.plotHeight;
    const gap = parts.length > 0 ? Math.min(2, Math.max(0, full - 0.5)) : 0;
    const height = Math.max(0, full - gap);
    const top = bottom - full;
    if (height > 0) parts.push({ series, y: top, height, radius: 0 });
    bottom = top;
  });
  const last = parts[parts.length - 1];
  if (last !== undefined) last.radius = Math.min(4, barWidth / 2, last.height);
  return { x, width: barWidth, column, parts };
}

/** Day labels sit under every p-th column counted back from the last day. */
export function labelledDay(index: number, dayCount: number): boolean {
  const every = Math.ceil(dayCount / 8);
  return (dayCount - 1 - index) % every === 0;
}

export function tooltipLeft(columnCentre: number, width: number): number {
  return Math.min(width - CHART.tooltipWidth, Math.max(0, columnCentre - CHART.tooltipWidth / 2));
}
