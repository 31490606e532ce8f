import { z } from 'zod';
import { RiskLevel, Timestamp } from './primitives';

export const ApprovalAction = z.enum([
  'deliver_branch',
  'approve_plan',
  'merge_pr',
  'post_review',
  'answer_question',
  'send_email',
  'farm_build',
  'deploy',
  'rollback',
  'allow_auto_deploy',
  'helpdesk_reply',
]);
export type ApprovalAction = z.infer<typeof ApprovalAction>;

export const ApprovalStatus = z.enum(['pending', 'approved', 'rejected']);
export type ApprovalStatus = z.infer<typeof ApprovalStatus>;

/** Something the agent may do only after the user allows it. */
export const Approval = z.object({
  id: z.string(),
  taskId: z.string(),
  action: ApprovalAction,
  risk: RiskLevel,
  summary: z.string(),
  status: ApprovalStatus,
  reason: z.string().nullable(),
  decidedBy: z.string().nullable(),
  decidedAt: Timestamp.nullable(),
  createdAt: Timestamp,
});
export type Approval = z.infer<typeof Approval>;

export const Approvals = z.object({ approvals: z.array(Approval) });
export type Approvals = z.infer<typeof Approvals>;

// Only a decision made on a paired phone carries `signature` and `at`; the
// console sends neither.
const phoneSignature = {
  signature: z.string().max(200).optional(),
  at: z.number().int().positive().optional(),
};

export const ApprovalDecision = z.discriminatedUnion('decision', [
  z.object({ decision: z.literal('approve'), ...phoneSignature }),
  z.object({ decision: z.literal('reject'), reason: z.string().trim().min(1).max(2000), ...phoneSignature }),
]);
export type ApprovalDecision = z.infer<typeof ApprovalDecision>;
