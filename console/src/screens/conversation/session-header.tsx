// The head of an open conversation: title, repo and branch, preset, mode, links, cost and the
// buttons for the review screen and the workspace.
import type { ReactNode } from 'react';
import type { Task, TaskDetail } from '../../records';
import { formatCount, formatMoney } from '../../frame';
import { Button } from '../../look';
import { ModeChip } from '../../shared/mode-chip';
import { TaskFailure } from '../../shared/task-failure';
import { isNonDefaultMode } from '../../shared/modes';
import { useStoreSelector } from '../../store';
import { presetPicture, taskLink } from './model';
import { webLink } from './links';
import { SafeName } from '../../shared/safe-name';
import { outsideName } from '../../shared';

export interface SessionHeaderProps {
  task: Task;
  detail: TaskDetail | null;
  workspaceOpen: boolean;
  onToggleWorkspace: () => void;
  onReview?: () => void;
}

function LinkChip({ href, title, children }: { href: string | null; title: string; children: ReactNode }) {
  if (href === null) return <span className="chip">{children}</span>;
  return (
    <a className="chip" href={href} title={title} target="_blank" rel="noopener noreferrer">
      {children}
      <span aria-hidden="true"> ↗</span>
    </a>
  );
}

export function SessionHeader({ task, detail, workspaceOpen, onToggleWorkspace, onReview }: SessionHeaderProps) {
  const tasks = useStoreSelector((state) => state.tasks);
  const storePreset = useStoreSelector((state) => state.preset);
  const preset = task.playbook?.preset ?? storePreset;
  const picture = preset === null ? null : presetPicture(preset);
  const link = taskLink(task, tasks);
  const steps = detail?.steps ?? [];
  const cost = steps.reduce((sum, step) => sum + step.costUsd, 0);
  const tokens = steps.reduce((sum, step) => sum + step.inputTokens + step.outputTokens, 0);
  const toggleText = workspaceOpen ? 'Hide the workspace' : 'Show the workspace';

  return (
    <header className="session-header">
      <h1 className="session-header__title">
        <SafeName text={task.title} />
      </h1>
      {task.state === 'failed' ? <TaskFailure reason={task.stateReason} /> : null}
      <div className="session-header__chips">
        <span className="chip" title={outsideName(`Branch ${task.branch}`)}>
          <SafeName text={task.repo} /> · sandbox
        </span>
        {picture !== null ? (
          <span
            className={preset === 'max_quality' || preset === 'claude_only' ? 'chip chip--claude' : 'chip'}
            title={picture.description}
          >
            {picture.tagline}
          </span>
        ) : null}
        {isNonDefaultMode(task.mode) ? <ModeChip mode={task.mode} /> : null}
        {link !== null ? (
          <LinkChip
            href={webLink(link.url)}
            title={link.number !== null ? `Open pull request #${link.number} in the browser` : outsideName(link.label)}
          >
            <SafeName text={link.label} />
          </LinkChip>
        ) : null}
        {task.ticket !== null ? (
          <LinkChip href={webLink(task.ticket.url)} title={outsideName(`Open ${task.ticket.ref} in the browser`)}>
            <SafeName text={task.ticket.ref} />
          </LinkChip>
        ) : null}
        {task.pullRequest !== null ? (
          <LinkChip
            href={webLink(task.pullRequest.url)}
            title={outsideName(`Open pull request ${task.pullRequest.repo}#${task.pullRequest.number} in the browser`)}
          >
            {`PR #${task.pullRequest.number}`}
          </LinkChip>
        ) : null}
      </div>
      <span className="session-header__cost" aria-label="Session cost">
        {formatMoney(cost)} · {formatCount(tokens)} tokens
      </span>
      <div className="session-header__actions">
        {onReview !== undefined ? (
          <Button size="sm" onClick={onReview}>
            Review
          </Button>
        ) : null}
        <button
          type="button"
          className="icon-button"
          aria-pressed={workspaceOpen}
          aria-label={toggleText}
          title={toggleText}
          onClick={onToggleWorkspace}
        >
          <span aria-hidden="true">▥</span>
        </button>
      </div>
    </header>
  );
}
