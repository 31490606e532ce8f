// How a tool call reads in the conversation: its name, target, status, one-line digest and extras.
import { SandboxPaths } from '../../../records';
import { clipLine, collapseSpace, cutText, formatDuration } from '../../../frame';
import { timeOf } from '../../../store';
import type { Tone } from '../../../look';
import type { TimelineBlock, ToolBlock } from './blocks';
import type { Outside } from '../../../shared/outside-text';

/** Where a tool call stands. */
export type ToolStatus = 'ok' | 'failed' | 'running' | 'waiting';

/** The badge tone of each tool status. */
export const toolStatusTones: Readonly<Record<ToolStatus, Tone>> = {
  ok: 'success',
  running: 'info',
  failed: 'danger',
  waiting: 'neutral',
};

const OWN_TOOL_PREFIX = 'mcp__pelkrow__';
const DISPLAY_NAMES: Readonly<Record<string, string>> = {
  read: 'Read',
  write: 'Write',
  edit: 'Edit',
  bash: 'Bash',
  glob: 'Glob',
  grep: 'Grep',
  skill: 'Skill',
  agent: 'Agent',
  Task: 'Agent',
};

/** The display name of a tool. */
export function toolName(name: string): string {
  const bare = name.startsWith(OWN_TOOL_PREFIX) ? name.slice(OWN_TOOL_PREFIX.length) : name;
  return Object.hasOwn(DISPLAY_NAMES, bare) ? DISPLAY_NAMES[bare]! : bare;
}

/** The arguments as an object, or null when they are not a JSON object. */
function argsObject(args: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(args);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const stringMember = (object: Record<string, unknown> | null, name: string): string | null => {
  const value = object !== null && Object.hasOwn(object, name) ? object[name] : undefined;
  return typeof value === 'string' ? value : null;
};

const TARGET_MEMBERS = ['command', 'path', 'file_path', 'pattern', 'url', 'query', 'skill', 'name', 'subagent_type'];
const WORKSPACE_PREFIX = `${SandboxPaths.workspace}/`;

/** The call's main argument as text, a workspace path made relative; the text itself when not JSON. */
export function argsTarget(args: string): string {
  const object = argsObject(args);
  if (object === null) return args;
  for (const member of TARGET_MEMBERS) {
    const value = stringMember(object, member);
    if (value === null) continue;
    return member.endsWith('path') && value.startsWith(WORKSPACE_PREFIX) ? value.slice(WORKSPACE_PREFIX.length) : value;
  }
  return args;
}

const CUT_MEMBER = /"(file_path|path|command|pattern|url|query)"\s*:\s*"((?:[^"\\]|\\.)*)"/;

/** A string member found in arguments cut short (not valid JSON). */
function searchCutArgs(args: string): string | null {
  const match = CUT_MEMBER.exec(args);
  if (match === null) return null;
  let value: string;
  try {
    value = JSON.parse(`"${match[2]}"`) as string;
  } catch {
    value = match[2]!;
  }
  return value.startsWith(WORKSPACE_PREFIX) ? value.slice(WORKSPACE_PREFIX.length) : value;
}

/** The call's target for display: one line, at most 80 characters. */
export function toolTarget(block: ToolBlock): string {
  let target = argsTarget(block.call.args);
  if (target.startsWith('{')) target = searchCutArgs(block.call.args) ?? target;
  return cutText(collapseSpace(target), 80);
}

/** The arguments as indented JSON, or as they came when they are not JSON. */
export function prettyArgs(args: string): string {
  try {
    return JSON.stringify(JSON.parse(args), null, 2);
  } catch {
    return args;
  }
}

/** ok or failed by the result; without one, running while its step runs, else waiting. */
export function toolStatus(block: ToolBlock, running: boolean): ToolStatus {
  if (block.result !== null) return block.result.ok ? 'ok' : 'failed';
  return running ? 'running' : 'waiting';
}

/** Lines of a text: 0 when empty, one trailing break not counted. */
export function lineCount(text: string): number {
  if (text === '') return 0;
  return (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n').length;
}

const counted = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** Lines a Write or an Edit adds and removes, or null for any other call. */
function lineChanges(name: string, args: string): { added: number; removed: number } | null {
  const object = argsObject(args);
  if (name === 'Write') {
    const content = stringMember(object, 'content');
    return content === null ? null : { added: lineCount(content), removed: 0 };
  }
  if (name === 'Edit' || name === 'MultiEdit') {
    const oldText = stringMember(object, 'old') ?? stringMember(object, 'old_string');
    const newText = stringMember(object, 'new') ?? stringMember(object, 'new_string');
    if (oldText === null || newText === null) return null;
    return { added: lineCount(newText), removed: lineCount(oldText) };
  }
  return null;
}

const firstLine = (text: string) => (text.split('\n').find((line) => line.trim() !== '') ?? '').trim();

/** The call's outcome in one line. */
export function toolDigest(block: ToolBlock, running: boolean, now: number): string {
  const status = toolStatus(block, running);
  if (status === 'running') return `Running… ${formatDuration(now - timeOf(block.at))}`;
  if (status === 'waiting') return 'No result';
  const preview = block.result!.preview.trim();
  if (status === 'failed') return preview === '' ? 'Failed' : clipLine(preview.split('\n')[0]!, 100);
  const name = toolName(block.call.name);
  const changes = lineChanges(name, block.call.args);
  if (changes !== null) {
    if (name === 'Write') return counted(changes.added, 'line', 'lines');
    return `${counted(changes.added, 'addition', 'additions')}, ${counted(changes.removed, 'removal', 'removals')}`;
  }
  if (name === 'Read') return `Read ${counted(lineCount(preview), 'line', 'lines')}`;
  if (name === 'Grep') return preview === '' ? 'Nothing found' : counted(lineCount(preview), 'match', 'matches');
  if (name === 'Glob') return preview === '' ? 'Nothing found' : counted(lineCount(preview), 'file', 'files');
  if (name === 'TodoWrite') return 'Updated the to-do list';
  const line = firstLine(preview);
  return line === '' ? 'Done' : cutText(line, 100);
}

/** One row of the recent tools list. */
export interface ToolRow {
  key: string;
  name: string;
  target: string;
  status: ToolStatus;
  detail: string;
}

const toolBlocks = (blocks: readonly TimelineBlock[]) => blocks.filter((block): block is ToolBlock => block.kind === 'tool');

/** The last n tool calls as rows. */
export function recentTools(
  blocks: readonly TimelineBlock[],
  running: ReadonlySet<string>,
  n = 3,
  now = Date.now(),
): ToolRow[] {
  const tools = toolBlocks(blocks);
  return tools.slice(Math.max(0, tools.length - n)).map((block) => {
    const isRunning = running.has(block.stepId);
    return {
      key: block.key,
      name: toolName(block.call.name),
      target: toolTarget(block),
      status: toolStatus(block, isRunning),
      detail: toolDigest(block, isRunning, now),
    };
  });
}

/** One entry of the agent's to-do list. */
export interface TodoItem {
  text: string;
  status: 'completed' | 'in_progress' | 'pending';
}

/** The to-do list a to-do update sets, or null for any other call. */
export function todoItems(block: ToolBlock): TodoItem[] | null {
  if (!/^todo_?write$/i.test(block.call.name)) return null;
  const todos = argsObject(block.call.args)?.todos;
  if (!Array.isArray(todos)) return [];
  const items: TodoItem[] = [];
  for (const entry of todos as unknown[]) {
    if (entry === null || typeof entry !== 'object') continue;
    const { content, status } = entry as { content?: unknown; status?: unknown };
    if (typeof content !== 'string') continue;
    items.push({ text: content, status: status === 'completed' || status === 'in_progress' ? status : 'pending' });
  }
  return items;
}

/** The sub-agent a call starts, or null when it starts none. */
export function subAgentCall(block: ToolBlock): { kind: string; description: string; model: string | null } | null {
  if (toolName(block.call.name) !== 'Agent') return null;
  const object = argsObject(block.call.args);
  const kind = (stringMember(object, 'subagent_type') ?? stringMember(object, 'name') ?? 'subagent').replace(/[-_]/g, ' ');
  const prompt = stringMember(object, 'prompt');
  const description = stringMember(object, 'description') ?? (prompt === null ? '' : prompt.split('\n')[0]!);
  return { kind, description, model: stringMember(object, 'model') };
}

/** One shell command and its output, for the terminal tab. */
export interface TerminalRow {
  key: string;
  command: Outside;
  output: Outside;
  status: ToolStatus;
}

/** Every shell command of the conversation, with its output. */
export function terminalRows(blocks: readonly TimelineBlock[], running: ReadonlySet<string>): TerminalRow[] {
  return toolBlocks(blocks)
    .filter((block) => toolName(block.call.name) === 'Bash')
    .map((block) => ({
      key: block.key,
      command: stringMember(argsObject(block.call.args), 'command') ?? toolTarget(block),
      output: block.result?.preview ?? '',
      status: toolStatus(block, running.has(block.stepId)),
    }));
}

const VERBS: Readonly<Record<string, string>> = {
  Bash: 'running',
  Edit: 'editing',
  MultiEdit: 'editing',
  Write: 'writing',
  Read: 'reading',
  Grep: 'searching for',
  Glob: 'looking for',
  Agent: 'delegating to',
};

/** What the agent is doing, as a phrase: "thinking" unless a tool is running. */
export function activityPhrase(row: Pick<ToolRow, 'name' | 'target' | 'status'> | null | undefined): string {
  if (row === null || row === undefined || row.status !== 'running') return 'thinking';
  const verb = Object.hasOwn(VERBS, row.name) ? VERBS[row.name]! : `using ${row.name}`;
  return row.target === '' ? verb : `${verb} ${row.target}`;
}
