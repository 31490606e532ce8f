// The words of an approval: the action's label, the card's texts per action, the risk's tone.
import type { Approval, RiskLevel } from '../../records';
import type { Tone } from '../../look';

const ACTION_LABELS: Readonly<Record<string, string>> = {
  deliver_branch: 'Deliver branch',
  approve_plan: 'Plan',
  merge_pr: 'Merge pull request',
  post_review: 'Post review comments',
  answer_question: 'Question',
  send_email: 'Send email',
  farm_build: 'Build on the farm',
  deploy: 'Deploy',
  rollback: 'Roll back',
  allow_auto_deploy: 'Allow automatic deploys',
  helpdesk_reply: 'Ticket reply',
};

/** The label of an approval action; an unknown action shows itself. */
export function approvalActionLabel(action: string): string {
  return Object.hasOwn(ACTION_LABELS, action) ? ACTION_LABELS[action]! : action;
}

/** The card's words: `reject` opens the reason box, `confirmReject` sends the rejection. */
export interface ApprovalCopy {
  title: string;
  approve: string;
  reject: string;
  confirmReject: string;
  rejectQuestion: string;
}

const COPY: Readonly<Record<string, ApprovalCopy>> = {
  approve_plan: {
    title: 'Plan approval needed',
    approve: 'Approve the plan',
    reject: 'Reject plan…',
    confirmReject: 'Reject plan',
    rejectQuestion: 'What should the plan change?',
  },
  answer_question: {
    title: 'The agent has a question',
    approve: 'Answer',
    reject: 'Skip…',
    confirmReject: 'Go on without an answer',
    rejectQuestion: 'Anything it should know? It continues on its best judgment.',
  },
  post_review: {
    title: 'Post this review?',
    approve: 'Post',
    reject: 'Don’t post…',
    confirmReject: 'Keep it here',
    rejectQuestion: 'Why not post it? The findings stay on the task.',
  },
  send_email: {
    title: 'Send this email?',
    approve: 'Send',
    reject: 'Don’t send…',
    confirmReject: 'Don’t send',
    rejectQuestion: 'Why not send it? Nothing goes out.',
  },
  farm_build: {
    title: 'Build this commit on the farm?',
    approve: 'Build it',
    reject: 'Don’t build…',
    confirmReject: 'Don’t build',
    rejectQuestion: 'Why not build it? Nothing runs on the farm.',
  },
  deploy: {
    title: 'Deploy?',
    approve: 'Deploy',
    reject: 'Don’t deploy…',
    confirmReject: 'Don’t deploy',
    rejectQuestion: 'Why not deploy it? Nothing changes in the environment.',
  },
  rollback: {
    title: 'Roll back?',
    approve: 'Roll back',
    reject: 'Don’t roll back…',
    confirmReject: 'Leave it as it is',
    rejectQuestion: 'Why not roll back? The failed version stays deployed.',
  },
  allow_auto_deploy: {
    title: 'Allow automatic deploys?',
    approve: 'Allow',
    reject: 'Keep asking…',
    confirmReject: 'Keep asking',
    rejectQuestion: 'Why not? Each deploy keeps waiting for your approval.',
  },
  helpdesk_reply: {
    title: 'Send this reply to the customer?',
    approve: 'Send',
    reject: 'Don’t send…',
    confirmReject: 'Don’t send',
    rejectQuestion: 'Why not send it? Nothing goes out.',
  },
  merge_pr: {
    title: 'Merge approval needed',
    approve: 'Merge',
    reject: 'Don’t merge…',
    confirmReject: 'Leave it open',
    rejectQuestion: 'Why not merge it? The pull request stays open.',
  },
};

/** The card's words for an action; any other action (deliver_branch too) gets the default words. */
export function approvalCopy(action: string): ApprovalCopy {
  if (Object.hasOwn(COPY, action)) return COPY[action]!;
  return {
    title: `Approval needed: ${approvalActionLabel(action)}`,
    approve: 'Approve',
    reject: 'Reject…',
    confirmReject: 'Reject',
    rejectQuestion: 'What should it do instead?',
  };
}

const RISK_TONES: Readonly<Record<RiskLevel, Tone>> = { low: 'neutral', medium: 'warning', high: 'danger' };

/** The badge tone of an approval's risk. */
export function riskTone(risk: RiskLevel): Tone {
  return RISK_TONES[risk] ?? 'neutral';
}

/** The decided line's badge text: answered/skipped for a question, else the status. */
export function decidedWord(approval: Pick<Approval, 'action' | 'status'>): string {
  if (approval.action === 'answer_question') return approval.status === 'approved' ? 'answered' : 'skipped';
  return approval.status;
}
