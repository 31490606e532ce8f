// The panels above the transcript: the answer of an "ask" task, and the findings of a task that
// reviews a pull request, each with a button that starts a task fixing it.
import type { ReviewComment, Task, TaskDetail } from '../../records';
import { Badge, Button, Card } from '../../look';
import { useShown } from '../../shared/use-shown';
import { useArtifactContent, useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { answerArtifact, findingLocation, latestArtifact, parseReviewVerdict } from './model';
import { SafeName, OutsideText } from '../../shared';

export function AnswerPanel({ task, detail }: { task: Task; detail: TaskDetail | null }) {
  const artifact = answerArtifact(task, detail);
  if (artifact === null) return null;
  return <AnswerCard artifactId={artifact.id} />;
}

function AnswerCard({ artifactId }: { artifactId: string }) {
  const load = useArtifactContent(artifactId);
  let body;
  if (load.status === 'loading') body = <p className="muted">Loading the answer</p>;
  else if (load.status === 'error') body = <p className="tone-danger">Could not load the answer: <OutsideText as="span" text={load.error} /></p>;
  else body = <p className="answer">{load.content.trim() === '' ? '(no answer)' : load.content.trim()}</p>;
  return (
    <Card title="Answer" tone="accent">
      {body}
    </Card>
  );
}

export function FindingsPanel({
  task,
  detail,
  onOpenTask,
}: {
  task: Task;
  detail: TaskDetail | null;
  onOpenTask: (task: Task) => void;
}) {
  const review = task.reviewOf === null ? null : latestArtifact(detail, 'review');
  if (review === null) return null;
  return <Findings key={review.id} taskId={task.id} artifactId={review.id} onOpenTask={onOpenTask} />;
}

function Findings({ taskId, artifactId, onOpenTask }: { taskId: string; artifactId: string; onOpenTask: (task: Task) => void }) {
  const load = useArtifactContent(artifactId);

  if (load.status !== 'ready') {
    return (
      <Card title="Findings">
        {load.status === 'loading' ? (
          <p className="muted">Loading findings</p>
        ) : (
          <p className="tone-danger">Could not load the findings: <OutsideText as="span" text={load.error} /></p>
        )}
      </Card>
    );
  }
  const verdict = parseReviewVerdict(load.content);
  const comments = verdict?.comments ?? [];

  return (
    <Card
      title={`Findings · ${comments.length}`}
      actions={
        verdict === null ? null : comments.length === 0 ? (
          <Badge tone="success">nothing found</Badge>
        ) : (
          <Badge tone="warning">changes requested</Badge>
        )
      }
    >
      {verdict !== null && verdict.summary !== '' ? <OutsideText className="finding__text" text={verdict.summary} /> : null}
      {comments.length === 0 ? (
        <p className="muted">No likely bugs or security problems.</p>
      ) : (
        <ol className="findings">
          {comments.map((comment, index) => (
            <FindingRow key={index} taskId={taskId} index={index} comment={comment} onOpenTask={onOpenTask} />
          ))}
        </ol>
      )}
    </Card>
  );
}

function FindingRow({
  taskId,
  index,
  comment,
  onOpenTask,
}: {
  taskId: string;
  index: number;
  comment: ReviewComment;
  onOpenTask: (task: Task) => void;
}) {
  const store = usePelkrowStore();
  const fixing = useKeyedAction(workKey('task', taskId, 'fix', index), 'Fix it');
  const shown = useShown();
  const where = findingLocation(comment);
  const fix = () =>
    fixing.run(
      () => store.fixFinding(taskId, index),
      (task) => {
        if (shown.current) onOpenTask(task);
      },
    );
  return (
    <li className="finding" aria-label={`Finding ${index + 1}`}>
      {where !== null ? <SafeName className="finding__where" text={where} /> : null}
      <OutsideText className="finding__text" text={comment.comment} />
      {fixing.error !== null ? (
        <p className="finding__error" role="alert">
          <OutsideText as="span" text={fixing.error} />
        </p>
      ) : null}
      <Button
        size="sm"
        className="finding__fix"
        aria-label={`Fix it: finding ${index + 1}`}
        title="Start a task that fixes this finding into the pull request's branch"
        disabled={fixing.busy}
        onClick={fix}
      >
        {fixing.busy ? 'Starting…' : 'Fix it'}
      </Button>
    </li>
  );
}
