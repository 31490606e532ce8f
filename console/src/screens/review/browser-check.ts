// The browser check's report: what the agent's headless browser saw before and after the change.
import { z } from 'zod';

const text = (max: number) => z.string().max(max);

const BrowserCheckPage = z.object({
  path: text(500),
  status: z.number().int().nullable(),
  error: text(1000).nullable(),
  screenshot: text(200).nullable(),
  consoleErrors: z.array(text(1000)).max(50),
  failedRequests: z
    .array(
      z.object({
        method: text(20),
        url: text(1000),
        status: z.number().int().nullable(),
        error: text(300).nullable(),
      }),
    )
    .max(50),
  blockedHosts: z.array(text(300)).max(50),
  axe: z
    .array(
      z.object({
        id: text(200),
        impact: z.enum(['minor', 'moderate', 'serious', 'critical']).nullable(),
        help: text(500),
        nodes: z.number().int().min(0),
        targets: z.array(text(300)).max(5),
      }),
    )
    .max(100)
    .nullable(),
  axeError: text(500).nullable(),
  diff: z
    .object({
      changedPixels: z.number().int().min(0),
      ratio: z.number().min(0).max(1),
      image: text(200).nullable(),
    })
    .nullable(),
});

const BrowserCheckRun = z.object({
  phase: z.enum(['before', 'after', 'tool']),
  started: z.boolean(),
  error: text(2000).nullable(),
  browserMissing: z.boolean().default(false),
  url: text(1000).nullable(),
  appOutput: text(4000),
  durationMs: z.number().int().min(0),
  pages: z.array(BrowserCheckPage).max(10),
});

export const BrowserFindingKind = z.enum(['app_start', 'broken_page', 'console_error', 'failed_request', 'axe', 'visual_change']);

export const BrowserCheckReport = z.object({
  passed: z.boolean(),
  summary: z.string(),
  uiFiles: z.array(z.string()),
  before: BrowserCheckRun.nullable(),
  after: BrowserCheckRun.nullable(),
  findings: z.array(
    z.object({
      kind: BrowserFindingKind,
      path: z.string().nullable(),
      message: z.string(),
      failing: z.boolean(),
    }),
  ),
  screenshots: z.array(
    z.object({
      path: z.string(),
      shot: z.enum(['before', 'after', 'diff']),
      artifactId: z.string(),
    }),
  ),
});
export type BrowserCheckReport = z.infer<typeof BrowserCheckReport>;
export type BrowserFinding = BrowserCheckReport['findings'][number];
export type BrowserScreenshot = BrowserCheckReport['screenshots'][number];

export function parseBrowserCheck(content: string): BrowserCheckReport | null {
  let value: unknown;
  try {
    value = JSON.parse(content);
  } catch {
    return null;
  }
  const result = BrowserCheckReport.safeParse(value);
  return result.success ? result.data : null;
}

export const maxBrowserFindings = 5;
export const screenshotLabels = { before: 'Before', after: 'After', diff: 'Diff' } as const;

/** Failing findings first, each group in report order; the first five, and how many more. */
export function listedFindings(findings: readonly BrowserFinding[]): { shown: BrowserFinding[]; more: number } {
  const ordered = [...findings.filter((finding) => finding.failing), ...findings.filter((finding) => !finding.failing)];
  return { shown: ordered.slice(0, maxBrowserFindings), more: Math.max(0, ordered.length - maxBrowserFindings) };
}

/** Screenshots grouped by page path, in order of first appearance. */
export function screenshotsByPage(shots: readonly BrowserScreenshot[]): { path: string; shots: BrowserScreenshot[] }[] {
  const groups = new Map<string, BrowserScreenshot[]>();
  for (const shot of shots) {
    const group = groups.get(shot.path);
    if (group === undefined) groups.set(shot.path, [shot]);
    else group.push(shot);
  }
  return [...groups].map(([path, list]) => ({ path, shots: list }));
}
