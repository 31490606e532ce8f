// A tool call of the agent: a to-do update, a sub-agent, or any other call with its arguments
// and result.
import { SrOnly } from '../../../look';
import { OutsideText } from '../../../shared';
import { useNow } from '../../../store';
import {
  prettyArgs,
  subAgentCall,
  todoItems,
  toolDigest,
  toolName,
  toolStatus,
  toolStatusTones,
  toolTarget,
  type TimelineBlock,
} from '../model';
import { cutPreview, Result, Row } from './row';
import { SafeName } from '../../../shared';

type ToolBlock = Extract<TimelineBlock, { kind: 'tool' }>;

const SR_STATUS = { ok: 'ok', failed: 'failed', running: 'running', waiting: 'no result' } as const;

/** The digest, renewed every second while the call runs and every minute otherwise. */
function Digest({ block, running }: { block: ToolBlock; running: boolean }) {
  const live = running && block.result === null;
  const now = useNow(live ? 1000 : 60_000);
  return (
    <Result>
      <SafeName text={toolDigest(block, running, now)} />
    </Result>
  );
}

export function ToolRow({ block, running }: { block: ToolBlock; running: boolean }) {
  const todos = todoItems(block);
  if (todos !== null) {
    return (
      <Row tone="success">
        <span className="tl-tool__name">Update Todos</span>
        <ul className="todos" aria-label="To-do list">
          {todos.map((item, index) => (
            <li
              key={index}
              className={`todos__item${item.status === 'completed' ? ' todos__item--done' : item.status === 'in_progress' ? ' todos__item--active' : ''}`}
            >
              <span className="todos__box" aria-hidden="true">
                {item.status === 'completed' ? '☒' : '☐'}
              </span>
              <span>
                {item.text}
                {item.status === 'completed' ? <SrOnly> (done)</SrOnly> : null}
                {item.status === 'in_progress' ? <SrOnly> (in progress)</SrOnly> : null}
              </span>
            </li>
          ))}
        </ul>
      </Row>
    );
  }

  const status = toolStatus(block, running);
  const tone = toolStatusTones[status];
  const agent = subAgentCall(block);
  if (agent !== null) {
    return (
      <Row tone={tone} className="tl-agent">
        <details>
          <summary>
            <span className="tl-agent__kind">Agent</span> {agent.kind}
            {agent.model !== null ? ` · ${agent.model}` : ''}
            <SrOnly> ({SR_STATUS[status]})</SrOnly>
            {agent.description !== '' ? <span className="tl-agent__note"> {agent.description}</span> : null}
            <Digest block={block} running={running} />
          </summary>
          {block.result !== null ? <OutsideText as="pre" className="tr-pre" text={cutPreview(block.result.preview)} /> : null}
        </details>
      </Row>
    );
  }

  const target = toolTarget(block);
  return (
    <Row tone={tone}>
      <details>
      <summary>
        <SafeName className="tl-tool__name" text={toolName(block.call.name)} />
        {target !== '' ? <SafeName className="tl-tool__target" text={`(${target})`} /> : null}
        <SrOnly> ({SR_STATUS[status]})</SrOnly>
        <Digest block={block} running={running} />
      </summary>
      <div className="tl__detail">
        <p className="tr-label">Arguments</p>
        <OutsideText as="pre" className="tr-pre" text={prettyArgs(block.call.args)} />
        {block.result !== null ? (
          <>
            <p className="tr-label">Result{block.result.ok ? '' : ' (failed)'}</p>
            <OutsideText as="pre" className="tr-pre" text={cutPreview(block.result.preview)} />
          </>
        ) : null}
      </div>
      </details>
    </Row>
  );
}
