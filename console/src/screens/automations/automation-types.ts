// The records this screen reads, in one place.
export type {
  Automation,
  AutomationAction as ActionLike,
  AutomationActionType,
  AutomationRun,
  AutomationRunStatus,
  AutomationTestResult,
  ConditionResult,
  EmailSummary,
  Mailbox,
  MailboxOAuth,
  MailboxSignIn,
  RunActionStatus,
  SenderGate,
} from '../../records';
