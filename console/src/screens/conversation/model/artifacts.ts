// Reading a task's artifacts: the latest of a kind, an ask task's answer, plans, reviews and checks.
import { readGatesReport, readReviewVerdict } from '../../../records';
import type { Artifact, ArtifactKind, GatesReport, ReviewComment, ReviewVerdict, Task, TaskDetail } from '../../../records';
import { timeOf } from '../../../store';
import type { Outside } from '../../../shared/outside-text';

/** Orders two date-time texts by the times they name, the texts breaking a tie. */
export function compareTimes(a: string, b: string): number {
  const ta = timeOf(a);
  const tb = timeOf(b);
  if (ta !== tb) return ta < tb ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The artifact of a kind created last (the later one in the list on a tie), or null. */
export function latestArtifact(detail: TaskDetail | null | undefined, kind: ArtifactKind): Artifact | null {
  let latest: Artifact | null = null;
  for (const artifact of detail?.artifacts ?? []) {
    if (artifact.kind !== kind) continue;
    if (latest === null || compareTimes(artifact.createdAt, latest.createdAt) >= 0) latest = artifact;
  }
  return latest;
}

/** The answer of a finished ask task: its latest walkthrough. */
export function answerArtifact(task: Pick<Task, 'mode' | 'state'>, detail: TaskDetail | null | undefined): Artifact | null {
  return task.mode === 'ask' && task.state === 'done' ? latestArtifact(detail, 'walkthrough') : null;
}

/** The plan an agent writes before coding. */
export interface Plan {
  goal: string;
  approach: string;
  files: string[];
  acceptance: string[];
  outOfScope: string[];
  risks: string[];
}

/** What each member of a plan holds, for the agent that writes it. */
export const PLAN_DESCRIPTIONS: Readonly<Record<keyof Plan, string>> = {
  goal: 'What the change must achieve, in one or two sentences.',
  approach: 'How to do it: the steps, in order.',
  files: 'Files to read or change, repo-relative.',
  acceptance: 'Shell commands, run in the repo root, that exit 0 only when the work is done.',
  outOfScope: 'Things not to change.',
  risks: 'What could go wrong, for the reviewer to check.',
};

const isTextList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((entry) => typeof entry === 'string');

/** The plan in an artifact's text, or null when it is not JSON of a plan. */
export function parsePlan(text: string): Plan | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const plan = value as Record<string, unknown>;
  const { goal, approach, files, acceptance, outOfScope, risks } = plan;
  if (typeof goal !== 'string' || typeof approach !== 'string') return null;
  if (![files, acceptance, outOfScope, risks].every(isTextList)) return null;
  return {
    goal,
    approach,
    files: files as string[],
    acceptance: acceptance as string[],
    outOfScope: outOfScope as string[],
    risks: risks as string[],
  };
}

/** One list of a plan, with its title and whether its entries are code. */
export interface PlanSection {
  title: string;
  items: string[];
  code: boolean;
}

/** The plan's lists that have entries, each with its title. */
export function planSections(plan: Plan): PlanSection[] {
  const sections: PlanSection[] = [
    { title: 'Files', items: plan.files, code: true },
    { title: 'Acceptance checks', items: plan.acceptance, code: true },
    { title: 'Out of scope', items: plan.outOfScope, code: false },
    { title: 'Risks', items: plan.risks, code: false },
  ];
  return sections.filter((section) => section.items.length > 0);
}

/** The review verdict in an artifact's text, or null. */
export function parseReviewVerdict(text: string): ReviewVerdict | null {
  return readReviewVerdict(text) ?? null;
}

/** The check results in an artifact's text, or null. */
export function parseGates(text: string): GatesReport | null {
  return readGatesReport(text) ?? null;
}

/** Where a review comment points: the file, and ":line" when known; null without a file. */
export function findingLocation(comment: Pick<ReviewComment, 'file' | 'line'>): Outside | null {
  if (comment.file === undefined) return null;
  return comment.line === undefined ? comment.file : `${comment.file}:${comment.line}`;
}
