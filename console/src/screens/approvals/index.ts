// Approvals and budgets, the same wherever they appear: the card, the decided line, the budget
// status, the raise form and the cost panel.
export { ApprovalCard, ApprovalDecidedLine } from './approval-card';
export type { ApprovalCardProps } from './approval-card';
export { OutboundEmailSummary } from './outbound-email-summary';
export { TicketReplyBlock, ticketReference } from './ticket-reply';
export { RaiseBudgetForm } from './raise-budget-form';
export type { RaiseBudgetFormProps } from './raise-budget-form';
export { CostPanel, CostTable } from './cost-panel';
export type { CostTableProps } from './cost-panel';
export { approvalActionLabel, approvalCopy, decidedWord, riskTone } from './copy';
export type { ApprovalCopy } from './copy';
export { parseOutboundEmail } from './outbound-email';
export type { OutboundEmail } from './outbound-email';
export {
  budgetPauseDetail,
  budgetStatus,
  budgetWarnFraction,
  initialRaiseUsd,
  maxBudgetRaiseUsd,
  modelChipKind,
  taskBudgetStatus,
  validRaiseUsd,
} from './budget';
export type { BudgetStatus, BudgetTone } from './budget';
