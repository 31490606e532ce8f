// Named workers: the form's values and their checks into a request.
import type { AgentRole, AvatarColour, NamedWorker, NamedWorkerRequest, NamedWorkerUpdate } from '../../../records';
import type { Outside } from '../../../shared/outside-text';

export const agentRoles: readonly AgentRole[] = ['triage', 'planner', 'coder', 'tester', 'local_reviewer', 'final_reviewer', 'scribe'];

export function roleLabel(role: string): string {
  const text = role.replace(/_/g, ' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export const avatarColours: readonly AvatarColour[] = ['red', 'orange', 'yellow', 'green', 'cyan', 'blue', 'purple', 'pink'];

export const modelRoutePattern = /^(claude(@[a-z0-9][a-z0-9_-]{0,23})?(:\S+)?|[^:\s]+:\S+)$/;

export interface WorkerFormValues {
  name: Outside;
  type: Outside;
  glyph: Outside;
  colour: AvatarColour | null;
  projects: string[];
  instructions: Outside;
  paused: boolean;
  models: Partial<Record<AgentRole, { primary: string; fallback: string }>>;
}

export type WorkerErrors = Partial<Record<string, string>>;

export function emptyWorkerValues(firstType: string): WorkerFormValues {
  return { name: '', type: firstType, glyph: '', colour: null, projects: [], instructions: '', paused: false, models: {} };
}

export function workerValues(worker: NamedWorker): WorkerFormValues {
  const models: WorkerFormValues['models'] = {};
  for (const [role, choice] of Object.entries(worker.models)) {
    if (choice !== undefined) models[role as AgentRole] = { primary: choice.primary, fallback: choice.fallback.join(', ') };
  }
  return {
    name: worker.name,
    type: worker.type,
    glyph: worker.avatar.glyph,
    colour: worker.avatar.color,
    projects: [...worker.projects],
    instructions: worker.instructions,
    paused: worker.paused,
    models,
  };
}

export function validateNamedWorker(values: WorkerFormValues): { errors: WorkerErrors } | { request: NamedWorkerRequest } {
  const errors: WorkerErrors = {};
  const name = values.name.trim();
  if (name === '') errors.name = 'Give the worker a name';
  else if (name.length > 40) errors.name = 'At most 40 characters';
  if (values.type === '') errors.type = 'Pick what kind of worker it is';
  const models: NamedWorkerRequest['models'] = {};
  for (const role of agentRoles) {
    const entry = values.models[role];
    if (entry === undefined || entry.primary.trim() === '') continue;
    const list = [entry.primary, ...entry.fallback.split(',')].map((text) => text.trim()).filter((text) => text !== '');
    const wrong = list.find((text) => !modelRoutePattern.test(text));
    if (wrong !== undefined) errors[`models.${role}`] = `"${wrong}" should look like endpoint:model, claude or claude@account`;
    else models[role] = { primary: list[0], fallback: list.slice(1) };
  }
  if (Object.keys(errors).length > 0) return { errors };
  const request: NamedWorkerRequest = {
    name,
    type: values.type,
    models,
    projects: values.projects,
    instructions: values.instructions.trim(),
    paused: values.paused,
  };
  const glyph = values.glyph.trim();
  if (glyph !== '') request.avatar = { glyph, color: values.colour };
  return { request };
}

/** The fields of a worker the user changed in the form: only these are sent, and shown over the roster's. */
export type WorkerEdits = Partial<WorkerFormValues>;

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/**
 * An edit's request: only what the user changed and that still differs from the worker as it
 * is now. A worker paused or renamed elsewhere meanwhile keeps that unless the user changed it too.
 */
export function workerUpdate(now: WorkerFormValues, edits: WorkerEdits, request: NamedWorkerRequest): NamedWorkerUpdate {
  const base = validateNamedWorker(now);
  const before: Partial<NamedWorkerRequest> = 'request' in base ? base.request : {};
  const update: NamedWorkerUpdate = {};
  const changed = (field: keyof WorkerFormValues) => Object.hasOwn(edits, field) && !sameJson(edits[field], now[field]);
  if (changed('name') && request.name !== before.name) update.name = request.name;
  if (changed('type') && request.type !== before.type) update.type = request.type;
  if ((changed('glyph') || changed('colour')) && request.avatar !== undefined && !sameJson(request.avatar, before.avatar)) {
    update.avatar = request.avatar;
  }
  if (changed('models') && !sameJson(request.models, before.models)) update.models = request.models;
  if (changed('projects') && !sameJson(request.projects, before.projects)) update.projects = request.projects;
  if (changed('instructions') && request.instructions !== before.instructions) update.instructions = request.instructions;
  if (changed('paused')) update.paused = request.paused;
  return update;
}
