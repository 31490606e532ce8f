// What the review screen reads from a task: the reviewer's findings, the approval that delivers
// the work, and the messages it sends back to the agent.
import type { Approval, Artifact, ReviewComment, StreamEvent, Task, TaskDetail } from '../../records';
import type { Outside } from '../../shared';

export interface ReviewFindings {
  summary: Outside | null;
  approved: boolean | null;
  items: ReviewComment[];
}

export interface LineComment {
  file: string;
  line: number;
  text: string;
}

const NO_FINDINGS: ReviewFindings = { summary: null, approved: null, items: [] };

interface VerdictLike {
  verdict: 'approve' | 'request_changes';
  summary: string;
  comments: ReviewComment[];
}

/** The review step's last report from the stream; else the review artifact's verdict; else none. */
export function reviewFindings(events: readonly StreamEvent[], artifactVerdict: VerdictLike | null): ReviewFindings {
  for (let i = events.length - 1; i >= 0; i--) {
    const event = events[i];
    if (event.type !== 'step.progress') continue;
    const message = event.data.message;
    if (message.type === 'review') {
      return { summary: message.summary, approved: message.verdict === 'approve', items: [...message.comments] };
    }
  }
  if (artifactVerdict === null) return NO_FINDINGS;
  return {
    summary: artifactVerdict.summary,
    approved: artifactVerdict.verdict === 'approve',
    items: [...artifactVerdict.comments],
  };
}

const DELIVERING = new Set(['deliver_branch', 'merge_pr']);

/** The first pending approval of the task that delivers its work: the store's list first, then the detail's. */
export function deliveringApproval(
  taskId: string,
  approvals: readonly Approval[],
  detail: TaskDetail | null,
): Approval | null {
  for (const approval of [...approvals, ...(detail?.approvals ?? [])]) {
    if (approval.taskId === taskId && approval.status === 'pending' && DELIVERING.has(approval.action)) return approval;
  }
  return null;
}

export function changeRequestMessage(comments: readonly LineComment[], note: string): string {
  const lines = ['Please make these changes before I approve:', ...comments.map((c) => `- ${c.file}:${c.line}: ${c.text}`)];
  if (note.trim() !== '') lines.push(note.trim());
  return lines.join('\n');
}

export function fixFindingMessage(comment: ReviewComment): Outside {
  let text = 'Fix this review finding';
  if (comment.file !== undefined) {
    text += ` in ${comment.file}`;
    if (comment.line !== undefined) text += `:${comment.line}`;
  }
  return `${text}: ${comment.comment}`;
}

export type FixRequest = { kind: 'fix_task'; index: number } | { kind: 'steer'; message: string };

/** "Fix it": a pull-request review starts a task that fixes the finding; any other task is steered. */
export function fixRequest(task: Pick<Task, 'reviewOf'>, index: number, comment: ReviewComment): FixRequest {
  return task.reviewOf !== null ? { kind: 'fix_task', index } : { kind: 'steer', message: fixFindingMessage(comment) };
}

export function replyMessage(file: string, line: number, note: string, reply: string): string {
  return `About ${file}:${line} (“${note}”): ${reply}`;
}

/** The browser report only counts when it comes from the same step as the newest checks. */
export function browserOfGates(browser: Artifact | null, gates: Artifact | null): Artifact | null {
  if (browser === null || gates === null) return null;
  return browser.stepId !== null && browser.stepId === gates.stepId ? browser : null;
}
