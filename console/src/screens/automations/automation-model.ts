import type {
  ActionLike,
  Automation,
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
} from './automation-types';
import type { Tone } from '../../look';
import type { AutomationStatus } from '../../shared';
import type { Outside } from '../../shared/outside-text';

export interface Label {
  label: string;
  tone: Tone;
}

export const runStatusLabels: Readonly<Record<AutomationRunStatus, Label>> = {
  not_matched: { label: 'Not matched', tone: 'neutral' },
  limited: { label: 'Limit hit', tone: 'warning' },
  running: { label: 'Running', tone: 'info' },
  queued: { label: 'Queued', tone: 'info' },
  waiting: { label: 'Waiting for approval', tone: 'warning' },
  done: { label: 'Done', tone: 'success' },
  failed: { label: 'Failed', tone: 'danger' },
  interrupted: { label: 'Interrupted', tone: 'warning' },
};

export const actionStatusLabels: Readonly<Record<RunActionStatus, Label>> = {
  pending: { label: 'Not yet', tone: 'neutral' },
  running: { label: 'Running', tone: 'info' },
  done: { label: 'Done', tone: 'success' },
  skipped: { label: 'Skipped', tone: 'neutral' },
  failed: { label: 'Failed', tone: 'danger' },
  waiting: { label: 'Waiting for you', tone: 'warning' },
  interrupted: { label: 'Interrupted', tone: 'warning' },
};

export const actionTypeLabels: Readonly<Record<AutomationActionType, string>> = {
  task: 'Task',
  playbook: 'Playbook',
  command: 'Command',
  reply: 'Reply',
  forward: 'Forward',
  notify: 'Notify',
  mark: 'Mark',
  move: 'Move',
  ticket: 'Ticket',
};

export function runBadge(run: Pick<AutomationRun, 'status' | 'actions'>): Label {
  const sent = run.actions.some((a) => (a.type === 'reply' || a.type === 'forward') && a.status === 'done');
  if (run.status === 'done' && sent) return { label: 'Sent', tone: 'success' };
  return runStatusLabels[run.status];
}

export interface StatusLine {
  /** Names the signed-in account where there is one. */
  label: Outside;
  tone: Tone;
  detail: Outside | null;
}

export function mailboxStatus(mailbox: Mailbox | undefined): StatusLine {
  if (mailbox === undefined) return { label: 'Mailbox unknown', tone: 'neutral', detail: null };
  const broken = mailbox.folders.find((f) => f.error !== null);
  if (!mailbox.connected || broken !== undefined) {
    return {
      label: 'Not connected',
      tone: 'danger',
      detail: broken?.error ?? `Cannot reach ${mailbox.imapHost}; Pelkrow keeps retrying.`,
    };
  }
  if (mailbox.folders.some((f) => !f.idle)) {
    return { label: 'Connected · polling', tone: 'success', detail: 'New mail is checked every so often.' };
  }
  return { label: 'Connected', tone: 'success', detail: 'New mail arrives at once (IMAP IDLE).' };
}

export const providerName = (provider: MailboxOAuth['provider']) => (provider === 'google' ? 'Google' : 'Microsoft');

export function mailboxAuthStatus(oauth: MailboxOAuth): StatusLine & { canSignIn: boolean } {
  const p = providerName(oauth.provider);
  if (!oauth.signedIn) {
    return {
      label: 'Not signed in',
      tone: 'warning',
      detail: oauth.lastError ?? `Sign in with ${p} so Pelkrow can read and send its mail.`,
      canSignIn: true,
    };
  }
  const s = oauth.account !== null ? `Signed in as ${oauth.account}` : `Signed in with ${p}`;
  if (oauth.lastError !== null || !oauth.refreshable) {
    return { label: 'Sign in again', tone: 'danger', detail: oauth.lastError ?? `${s}, but the sign-in no longer works.`, canSignIn: true };
  }
  return { label: s, tone: 'success', detail: 'Pelkrow renews access by itself; nothing to do.', canSignIn: false };
}

export const SIGN_IN_TIMED_OUT = 'The sign-in timed out. Try again.';

export function signInResult(signIn: Pick<MailboxSignIn, 'state' | 'account' | 'error'>): Outside | null {
  switch (signIn.state) {
    case 'pending':
      return null;
    case 'signed_in':
      return signIn.account !== null ? `Signed in as ${signIn.account}.` : 'Signed in.';
    case 'expired':
      return SIGN_IN_TIMED_OUT;
    case 'cancelled':
      return 'The sign-in was cancelled.';
    case 'failed':
      return signIn.error ?? 'The sign-in failed.';
  }
}

/** Words as a list: "a", "a or b", "a, b or c". */
export function wordList(words: readonly string[]): string {
  if (words.length <= 1) return words[0] ?? '';
  return `${words.slice(0, -1).join(', ')} or ${words[words.length - 1]}`;
}

export const senderWord = (sender: string) => (sender.startsWith('@') ? `anyone at ${sender.slice(1)}` : sender);

export function automationSummaryLine(automation: Pick<Automation, 'trigger' | 'actions'>): string {
  const { senders, anySender } = automation.trigger;
  let who = 'anyone';
  if (!anySender && senders.length > 0) {
    who = senders.slice(0, 2).map(senderWord).join(', ');
    if (senders.length > 2) who += ` +${senders.length - 2} more`;
  }
  const what = automation.actions
    .map((a) => actionTypeLabels[a.type] + (a.send === 'ask' ? ' (asks you)' : a.send === 'auto' ? ' (to the thread)' : ''))
    .join(' + ');
  return `Email from ${who} → ${what}`;
}

export function automationWhen(automation: Pick<Automation, 'trigger'>): Outside {
  const { mailbox, folders, senders, anySender, requireDmarc } = automation.trigger;
  const where = folders.length > 0 ? `${wordList(folders)} of mailbox “${mailbox}”` : `mailbox “${mailbox}”`;
  const who = anySender || senders.length === 0 ? 'anyone' : wordList(senders.map(senderWord));
  const dmarc = requireDmarc ? ', and the sender’s domain passes DMARC' : ' (DMARC is not required)';
  return `When an email arrives in ${where} from ${who}${dmarc}.`;
}

const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function conditionText(condition: string): string {
  return upperFirst(condition.replace(/(^|[\s(])@([\w.-]+)/g, (_, before: string, domain: string) => `${before}anyone at ${domain}`));
}

export function actionLine(action: Pick<ActionLike, 'summary'>, index: number): string {
  return `${index + 1}. ${upperFirst(action.summary)}`;
}

export function sizeKb(kb: number): string {
  if (kb < 1024) return `${kb} KB`;
  const mb = kb / 1024;
  return Number.isInteger(mb) ? `${mb} MB` : `${mb.toFixed(1)} MB`;
}

export function limitsLine(limits: Automation['limits']): string {
  const tasks = limits.tasksPerDay === 0 ? 'no tasks' : `${limits.tasksPerDay} ${limits.tasksPerDay === 1 ? 'task' : 'tasks'} a day`;
  return (
    `At most ${limits.perHour} runs an hour and ${limits.perSenderPerHour} per sender; ${tasks}; ` +
    `emails up to ${sizeKb(limits.maxEmailKb)}, attachments up to ${sizeKb(limits.maxAttachmentKb)}. ` +
    'Hitting a limit pauses it and tells you.'
  );
}

export function senderText(email: Pick<EmailSummary, 'from' | 'fromName'>): Outside {
  if (email.from === null) return 'unknown sender';
  return email.fromName !== null ? `${email.fromName} <${email.from}>` : email.from;
}

export function subjectText(email: Pick<EmailSummary, 'subject'>): Outside {
  const subject = email.subject.trim();
  return subject === '' ? '(no subject)' : `“${subject}”`;
}

export function gateCheck(gate: SenderGate): { text: Outside; passed: boolean } {
  return { text: `${gate.allowed ? 'Sender allowed' : 'Sender not allowed'}: ${gate.detail}`, passed: gate.allowed };
}

export function conditionCheck(condition: ConditionResult): { text: Outside; passed: boolean } {
  const detail = condition.detail !== null ? ` (${condition.detail})` : '';
  return { text: conditionText(condition.condition) + detail, passed: condition.passed };
}

export function dryRunVerdict(result: AutomationTestResult): Label & { reason: Outside | null } {
  if (!result.gate.allowed) return { label: 'Would not run', tone: 'neutral', reason: gateCheck(result.gate).text };
  if (!result.matched) {
    const failed = result.conditions.find((c) => !c.passed);
    const reason =
      failed === undefined ? null : `Condition not met: ${failed.condition}${failed.detail !== null ? ` (${failed.detail})` : ''}`;
    return { label: 'Would not run', tone: 'neutral', reason };
  }
  if (result.limit !== null) return { label: 'Would hit a limit', tone: 'warning', reason: result.limit };
  const skipped = result.actions.filter((a) => a.skip !== null).length;
  return {
    label: 'Would run',
    tone: 'success',
    reason: skipped > 0 ? `${skipped} of ${result.actions.length} actions would be skipped` : null,
  };
}

export interface RunLink {
  label: string;
  taskId: string;
}

export function runLinks(run: Pick<AutomationRun, 'actions' | 'taskId'>): RunLink[] {
  const links: RunLink[] = [];
  const seen = new Set<string>();
  const add = (label: string, taskId: string) => {
    if (seen.has(taskId)) return;
    seen.add(taskId);
    links.push({ label, taskId });
  };
  for (const action of run.actions) {
    if (action.taskId !== null) add(action.type === 'playbook' ? 'Open the playbook’s task' : 'Open the task it created', action.taskId);
  }
  if (run.taskId !== null) {
    const review = run.actions.some((a) => a.approvalId !== null && a.status === 'waiting');
    add(review ? 'Review the email to send' : 'Open the run’s task', run.taskId);
  }
  return links;
}

export function visibleRuns<R extends Pick<AutomationRun, 'status'>>(runs: readonly R[], includeNotMatched: boolean): R[] {
  return includeNotMatched ? [...runs] : runs.filter((r) => r.status !== 'not_matched');
}

export function automationsHeaderLine(statuses: readonly Pick<AutomationStatus, 'kind'>[]): string {
  const n = statuses.length;
  const count = (kind: AutomationStatus['kind']) => statuses.filter((s) => s.kind === kind).length;
  const parts = [`${n} ${n === 1 ? 'automation' : 'automations'}`];
  const limited = count('limited');
  const paused = count('paused');
  const off = count('disabled');
  if (limited > 0) parts.push(`${limited} paused by a limit`);
  if (paused > 0) parts.push(`${paused} paused`);
  if (off > 0) parts.push(`${off} off`);
  return parts.join(' · ');
}

export const exampleAutomation = [
  '[[automations]]',
  'name = "invoices"',
  'description = "Invoices from accounting become a task and a draft reply"',
  'repo = "demo"',
  'trigger = { type = "email", mailbox = "work", senders = ["alex@example.com", "@accounting.example.com"] }',
  'conditions = [{ subject = { contains = "invoice" } }]',
  'actions = [',
  '  { type = "task", prompt = "File this invoice: {{subject}}\\n{{body}}" },',
  '  { type = "reply", body = "Thanks, it is on its way." },',
  ']',
].join('\n');

export const RECENT_EMAILS = 5;
export const RUNS_PER_CARD = 3;
export const SIGN_IN_POLL_MS = 1500;
export const CLOCK_MS = 30_000;
/** The pasted mail's limit in UTF-8 bytes, shown as 10 MB. */
export const PASTED_MAIL_LIMIT = 10_485_760;

/** UTF-8 bytes of a text, counted without making them. */
function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i += 1;
    } else bytes += 3;
  }
  return bytes;
}

/**
 * Why a pasted mail cannot be sent, or null: over 10 MB as UTF-8, or a request body (the mail
 * as JSON, where escapes can grow it) over what the route accepts.
 */
export function pastedMailProblem(raw: string, bodyLimit: number): string | null {
  if (utf8Length(raw) > PASTED_MAIL_LIMIT || utf8Length(JSON.stringify({ raw })) > bodyLimit) {
    return 'That email is larger than 10 MB.';
  }
  return null;
}
