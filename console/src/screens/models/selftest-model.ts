// Self-test results in words and numbers, and which models have one to show.
import type { Endpoint, Qualification, QualificationReport, RoleRoute } from '../../records';
import { endpointClass } from '../../frame/model-class';

export interface RateRow {
  key: string;
  label: string;
  rate: number;
  trials: number;
  text: string;
  tone: 'accent' | 'warning' | 'danger';
}

export function qualificationRates(report: QualificationReport): RateRow[] {
  const rows: [string, string, { rate: number; trials: number }][] = [
    ['nativeToolCalls', 'Tool calls (native)', report.nativeToolCalls],
    ['recoveredToolCalls', 'Tool calls (recovered from text)', report.recoveredToolCalls],
    ['json', 'JSON format', report.json],
    ['searchReplace', 'Edits: search/replace', report.editFormats.searchReplace],
    ['unifiedDiff', 'Edits: unified diff', report.editFormats.unifiedDiff],
    ['wholeFile', 'Edits: whole file', report.editFormats.wholeFile],
  ];
  return rows.map(([key, label, { rate, trials }]) => ({
    key,
    label,
    rate,
    trials,
    text: trials === 0 ? 'not tried' : `${Math.round(rate * 100)}% (${Math.round(rate * trials)}/${trials})`,
    tone: rate >= 0.8 ? 'accent' : rate >= 0.5 ? 'warning' : 'danger',
  }));
}

export function selfTestScore(report: QualificationReport): number {
  const rows = qualificationRates(report);
  return Math.round((rows.reduce((sum, row) => sum + row.rate, 0) / rows.length) * 100);
}

/** Per model reference, the qualification that started last. */
export function latestQualifications(list: readonly Qualification[]): Map<string, Qualification> {
  const latest = new Map<string, Qualification>();
  for (const entry of list) {
    const seen = latest.get(entry.ref);
    if (seen === undefined || Date.parse(entry.startedAt) > Date.parse(seen.startedAt)) latest.set(entry.ref, entry);
  }
  return latest;
}

export function selfTestRefs(endpoints: readonly Endpoint[], roles: readonly RoleRoute[], qualifications: readonly Qualification[]): string[] {
  const local = endpoints.filter((endpoint) => endpointClass(endpoint) !== 'claude');
  const names = new Set(local.map((endpoint) => endpoint.name));
  const refs = new Set<string>();
  for (const endpoint of local) for (const model of endpoint.health?.models ?? []) refs.add(`${endpoint.name}:${model}`);
  for (const role of roles) {
    for (const ref of [role.primary, ...role.fallback]) {
      const colon = ref.indexOf(':');
      if (colon > 0 && names.has(ref.slice(0, colon))) refs.add(ref);
    }
  }
  for (const entry of qualifications) refs.add(entry.ref);
  return [...refs].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}
