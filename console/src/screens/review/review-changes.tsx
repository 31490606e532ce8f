// The changed files of a review: the file list, the selected file's diff with the reviewer's
// notes and the user's own line comments, and the draft of a new comment.
import { useEffect, useMemo, useRef, type KeyboardEvent, type ReactNode } from 'react';
import type { Artifact, ReviewComment, Task } from '../../records';
import { Button, Spinner } from '../../look';
import { isCommandEnter, isComposingKey, isSendEnter } from '../../shared/keys';
import { OutsideText } from '../../shared/outside-text';
import { SafeName } from '../../shared/safe-name';
import { useTaskControls } from '../../shared/use-task-controls';
import { useArtifactContent, useDraft, useKeyedAction, workKey } from '../../store';
import { Avatar } from '../conversation/workspace/avatar';
import { DiffFileBlock } from './diff/diff-view';
import { diffTotals, parseUnifiedDiff, type DiffLine } from './diff/parse';
import { replyMessage, type LineComment } from './review-model';
import type { Outside } from '../../shared';

export interface ReviewChangesProps {
  task: Task;
  diff: Artifact;
  findings: readonly ReviewComment[];
  comments: readonly LineComment[];
  onComment: (comment: LineComment) => void;
  onRemove: (comment: LineComment) => void;
}

/** Where a line can be commented: its new-side number; deleted lines and notes have none. */
export function commentLine(line: Pick<DiffLine, 'kind' | 'newNo'>): number | null {
  if (line.kind === 'del' || line.kind === 'note') return null;
  return line.newNo ?? null;
}

export function ReviewChanges(props: ReviewChangesProps) {
  const load = useArtifactContent(props.diff.id);
  if (load.status === 'loading') return <Spinner label="Loading the changes" />;
  if (load.status === 'error') return <p className="tone-danger">Could not load: <OutsideText as="span" text={load.error} /></p>;
  return <ChangedFiles {...props} text={load.content} />;
}

function ChangedFiles({ task, text, findings, comments, onComment, onRemove }: ReviewChangesProps & { text: string }) {
  const files = useMemo(() => parseUnifiedDiff(text), [text]);
  const totals = useMemo(() => diffTotals(files), [files]);
  // The file shown and the line being commented on are kept with the review: leaving the tab
  // and coming back finds the same file and the comment being written.
  const [selected, setSelected] = useDraft(workKey('review', task.id, 'file'), 0);
  const [draft, setDraft, clearDraft] = useDraft<{ file: string; line: number } | null>(workKey('review', task.id, 'commenting'), null);

  if (files.length === 0) {
    return (
      <div className="review__main">
        <p className="muted">Empty diff.</p>
      </div>
    );
  }
  const index = Math.min(selected, files.length - 1);
  const file = files[index];

  const notes = {
    onLine: (line: DiffLine) => {
      const at = commentLine(line);
      if (at !== null) setDraft({ file: file.path, line: at });
    },
    after: (line: DiffLine): ReactNode => {
      const at = commentLine(line);
      if (at === null) return null;
      const reviewer = findings.filter((item) => item.file === file.path && item.line === at);
      const mine = comments.filter((item) => item.file === file.path && item.line === at);
      const drafting = draft !== null && draft.file === file.path && draft.line === at;
      if (reviewer.length === 0 && mine.length === 0 && !drafting) return null;
      return (
        <div className="line-notes">
          {reviewer.map((item, k) => (
            <ReviewerNote key={`r${k}`} task={task} file={file.path} line={at} text={item.comment} />
          ))}
          {mine.map((item, k) => (
            <div key={`y${k}`} className="line-note line-note--you">
              <div className="line-note__head">
                <Avatar initial="Y" tint="neutral" small />
                <span className="line-note__who">You</span>
                <span>sent with Request changes</span>
                <button
                  type="button"
                  className="link-button"
                  aria-label={`Remove your comment on line ${at}`}
                  onClick={() => onRemove(item)}
                >
                  Remove
                </button>
              </div>
              <p className="line-note__text">{item.text}</p>
            </div>
          ))}
          {drafting ? (
            <DraftComment
              draftKey={workKey('review', task.id, 'file', file.path, 'line', at)}
              line={at}
              onAdd={(value) => {
                onComment({ file: file.path, line: at, text: value });
                clearDraft();
              }}
              onCancel={() => clearDraft()}
            />
          ) : null}
        </div>
      );
    },
  };

  return (
    <>
      <nav className="review__files" aria-label="Changed files">
        <p className="muted">
          {files.length} {files.length === 1 ? 'file' : 'files'} · +{totals.additions} −{totals.deletions}
        </p>
        {files.map((entry, k) => (
          <button
            key={`${k}:${entry.path}`}
            type="button"
            className="review__file"
            aria-current={k === index ? 'true' : undefined}
            onClick={() => setSelected(k)}
          >
            {/* The row clips the start of a long path (right to left); the path itself reads left to right. */}
            <span>
              <SafeName text={entry.path} />
            </span>
            <span className="tone-success">+{entry.additions}</span>
            {entry.deletions > 0 ? <span className="tone-danger">−{entry.deletions}</span> : null}
          </button>
        ))}
      </nav>
      <div className="review__main">
        <DiffFileBlock key={`${index}:${file.path}`} file={file} layout="unified" repo={task.repo} taskId={task.id} notes={notes} />
        <p className="review__hint">
          Click a line number to comment. Comments go to the agent as one message when you choose Request changes.
        </p>
      </div>
    </>
  );
}

export function DraftComment({
  draftKey,
  line,
  onAdd,
  onCancel,
}: {
  /** The comment's file and line in its review: the text outlives a switch to another file or tab. */
  draftKey: string;
  line: number;
  onAdd: (text: string) => void;
  onCancel: () => void;
}) {
  const [text, setText, clearText] = useDraft(draftKey, '');
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => box.current?.focus(), []);
  const add = () => {
    if (text.trim() === '') return;
    onAdd(text.trim());
    clearText();
  };
  const cancel = () => {
    clearText();
    onCancel();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      cancel();
    } else if (isSendEnter(event) || isCommandEnter(event)) {
      // Taken here, so the page's Cmd/Ctrl+Enter (approve) never sees it.
      event.preventDefault();
      event.stopPropagation();
      add();
    }
  };
  return (
    <div className="line-note">
      <textarea
        ref={box}
        rows={2}
        aria-label={`Your comment on line ${line}`}
        placeholder="What should change here?"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="line-note__actions">
        <Button variant="primary" size="sm" disabled={text.trim() === ''} onClick={add}>
          Add comment
        </Button>
        <Button variant="ghost" size="sm" onClick={cancel}>
          Cancel
        </Button>
      </div>
    </div>
  );
}

export function ReviewerNote({ task, file, line, text }: { task: Task; file: string; line: number; text: Outside }) {
  const controls = useTaskControls();
  const key = workKey('review', task.id, 'reply', file, line);
  const [reply, setReply, clearReply] = useDraft(key, '');
  const [sent, setSent] = useDraft(workKey('review', task.id, 'replied', file, line), false);
  const sending = useKeyedAction(key, 'Reply');
  const status = sending.error !== null ? { text: sending.error, error: true } : sent ? { text: 'Sent to the agent', error: false } : null;
  const send = () => {
    if (reply.trim() === '' || sending.busy) return;
    const taskId = task.id;
    const message = reply;
    setSent(false);
    sending.run(
      () => controls.steer(taskId, replyMessage(file, line, text, message.trim()), 'now'),
      () => {
        clearReply(message);
        setSent(true);
      },
    );
  };
  return (
    <div className="line-note line-note--reviewer">
      <div className="line-note__head">
        <Avatar initial="R" tint="claude" small />
        <span className="line-note__who">Reviewer</span>
        <span>on this line</span>
      </div>
      <OutsideText className="line-note__text" text={text} />
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          send();
        }}
      >
        <input
          className="line-note__reply"
          aria-label={`Reply to the reviewer's note on line ${line}`}
          placeholder="Reply: becomes a steer for the agent"
          value={reply}
          readOnly={sending.busy}
          aria-busy={sending.busy || undefined}
          onChange={(event) => setReply(event.target.value)}
          onKeyDown={(event) => {
            // The Enter that ends a composition must not submit the reply.
            if (event.key === 'Enter' && isComposingKey(event)) event.preventDefault();
          }}
        />
      </form>
      {status !== null ? (
        <span className={status.error ? 'tone-danger' : 'line-note__status'} role={status.error ? 'alert' : 'status'}>
          {status.text}
        </span>
      ) : null}
    </div>
  );
}
