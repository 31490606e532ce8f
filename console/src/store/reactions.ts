import type { StreamEvent } from '../records';
import { eventTaskId } from '../records/event-task';
import { addNotice, applyPause, applyRun, mergeQualification, mergeRun, RUN_HISTORY_KEPT } from './merge';
import { entryOf, withEntry, type StoreState } from './state';

/** What an event's reaction may do to the store. */
export interface ReactionContext {
  getState(): StoreState;
  update(patch: Partial<StoreState>): void;
  /** Runs work after a quiet time; a newer call with the key replaces the pending one. */
  debounce(key: string, work: () => Promise<unknown>): void;
  refreshDetailSoon(taskId: string | undefined): void;
  refreshTasks(): Promise<unknown>;
  refreshApprovals(): Promise<unknown>;
  refreshWorkers(): Promise<unknown>;
  refreshWindows(): Promise<unknown>;
  loadAutomations(): Promise<unknown>;
}

/** The immediate state change and the refreshes an event calls for, beyond its task's event list. */
export function react(context: ReactionContext, event: StreamEvent): void {
  const state = context.getState();
  const taskId = eventTaskId(event);
  const refreshTasks = () => context.debounce('tasks', () => context.refreshTasks());

  switch (event.type) {
    case 'task.created':
    case 'task.updated':
      refreshTasks();
      context.refreshDetailSoon(taskId);
      return;
    case 'task.state_changed':
      refreshTasks();
      context.refreshDetailSoon(taskId);
      if (state.workers !== null) context.debounce('workers', () => context.refreshWorkers());
      return;
    case 'task.paused':
    case 'task.resumed': {
      const pausedAt = event.type === 'task.paused' ? event.at : null;
      const id = event.data.taskId;
      if (state.tasks.some((task) => task.id === id)) {
        context.update({ tasks: state.tasks.map((task) => (task.id === id ? { ...task, pausedAt } : task)) });
      }
      refreshTasks();
      context.refreshDetailSoon(taskId);
      return;
    }
    case 'task.follow_ups': {
      const { taskId: id, followUps } = event.data;
      // An empty list is kept: it says the queue is empty, which older events must not contradict.
      context.update({ followUps: withEntry(state.followUps, id, followUps) });
      return;
    }
    case 'step.started':
    case 'artifact.added':
      context.refreshDetailSoon(taskId);
      return;
    case 'step.finished':
      context.update({ spendVersion: state.spendVersion + 1 });
      context.refreshDetailSoon(taskId);
      return;
    case 'approval.requested':
    case 'approval.decided':
      context.debounce('approvals', () => context.refreshApprovals());
      context.refreshDetailSoon(taskId);
      return;
    case 'window.changed': {
      const window = event.data.window;
      context.update({ windows: [...state.windows.filter((entry) => entry.endpoint !== window.endpoint), window] });
      context.debounce('windows', () => context.refreshWindows());
      return;
    }
    case 'endpoint.qualified':
      context.update({ qualifications: mergeQualification(state.qualifications, event.data.qualification) });
      return;
    case 'endpoint.health': {
      const { endpoint: name, health } = event.data;
      if (state.endpoints.some((endpoint) => endpoint.name === name)) {
        context.update({
          endpoints: state.endpoints.map((endpoint) => (endpoint.name === name ? { ...endpoint, health } : endpoint)),
        });
      }
      return;
    }
    case 'budget.threshold':
      context.update({ spendVersion: state.spendVersion + 1 });
      return;
    case 'killswitch.changed':
      context.update({ killSwitch: event.data.state });
      return;
    case 'workers.changed':
      context.update({ workers: event.data.state });
      return;
    case 'roster.changed':
      context.update({ roster: event.data.roster });
      return;
    case 'preset.changed':
      context.update({ preset: event.data.preset });
      return;
    case 'automation.run': {
      const run = event.data.run;
      const patch: { -readonly [K in keyof StoreState]?: StoreState[K] } = {};
      if (state.automations !== null) patch.automations = applyRun(state.automations, run);
      const runs = entryOf(state.automationRuns, run.automation);
      if (runs !== undefined) patch.automationRuns = withEntry(state.automationRuns, run.automation, mergeRun(runs, run, RUN_HISTORY_KEPT));
      if (patch.automations !== undefined || patch.automationRuns !== undefined) context.update(patch);
      return;
    }
    case 'automation.changed':
      if (state.automations !== null) {
        context.update({ automations: applyPause(state.automations, event.data, event.at) });
        context.debounce('automations', () => context.loadAutomations());
      }
      return;
    case 'automation.notice':
      context.update({
        automationNotices: addNotice(state.automationNotices, { seq: event.seq, at: event.at, ...event.data }),
      });
      return;
    case 'ticket.changed':
      context.update({ ticketsVersion: state.ticketsVersion + 1 });
      return;
    case 'extension.changed':
      context.update({ extensionsVersion: state.extensionsVersion + 1 });
      return;
    case 'guest.changed':
      context.update({ guestsVersion: state.guestsVersion + 1 });
      return;
    default:
      return;
  }
}
