/// <reference types="node" />
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { eventTaskId, STREAM_EVENT_TYPES, StreamEvent } from './events';
import { AT, approvalFixture, stepFixture, taskFixture } from './test-fixtures/tasks';

const envelope = { seq: 1, at: AT };

describe('StreamEvent', () => {
  it('has the 30 types once each', () => {
    expect(STREAM_EVENT_TYPES).toHaveLength(30);
    expect(new Set(STREAM_EVENT_TYPES).size).toBe(30);
  });

  it('fills defaults inside data and drops unknown members', () => {
    const workers = StreamEvent.parse({
      ...envelope,
      type: 'workers.changed',
      data: { state: { workers: [{ slot: 1, paused: false, taskId: null }], allPaused: false } },
      extra: true,
    });
    expect(workers).toEqual({
      ...envelope,
      type: 'workers.changed',
      data: { state: { workers: [{ slot: 1, paused: false, taskId: null }], allPaused: false }, by: null },
    });

    const paused = StreamEvent.parse({
      ...envelope,
      type: 'task.paused',
      data: { taskId: 't1', by: 'me', from: 'in_progress' },
    });
    expect(paused.data).toEqual({ taskId: 't1', by: 'me', from: 'in_progress', how: 'pause' });
  });

  it('validates the nested records', () => {
    const created = StreamEvent.parse({ ...envelope, type: 'task.created', data: { task: taskFixture } });
    expect(created.type === 'task.created' && created.data.task.mode).toBe('auto_edit');
  });

  it.each([
    ['an unknown type', { ...envelope, type: 'task.deleted', data: { taskId: 't1' } }],
    ['a missing type', { ...envelope, data: { task: taskFixture } }],
    ['data that breaks its record', { ...envelope, type: 'task.created', data: { task: { ...taskFixture, state: 'lost' } } }],
    ['a seq of 0', { ...envelope, seq: 0, type: 'task.created', data: { task: taskFixture } }],
    ['a time with an offset', { seq: 1, at: '2024-05-01T12:00:00+02:00', type: 'task.created', data: { task: taskFixture } }],
    ['a bad agent message', { ...envelope, type: 'step.progress', data: { taskId: 't1', stepId: 's1', message: { type: 'x' } } }],
  ])('refuses %s', (_, event) => {
    expect(StreamEvent.safeParse(event).success).toBe(false);
  });
});

describe('eventTaskId', () => {
  // eventTaskId reads validated events; these carry only the members it looks at.
  const cases: [string, unknown, string | undefined][] = [
    ['task.created', { task: { ...taskFixture, id: 'a' } }, 'a'],
    ['task.updated', { task: { ...taskFixture, id: 'b' } }, 'b'],
    ['task.state_changed', { taskId: 'c' }, 'c'],
    ['task.paused', { taskId: 'd' }, 'd'],
    ['task.resumed', { taskId: 'e' }, 'e'],
    ['task.follow_ups', { taskId: 'f' }, 'f'],
    ['step.progress', { taskId: 'g' }, 'g'],
    ['guest.claude_call', { taskId: 'h' }, 'h'],
    ['budget.threshold', { taskId: 'i' }, 'i'],
    ['budget.threshold', { taskId: null }, undefined],
    ['step.started', { step: { ...stepFixture, taskId: 'j' } }, 'j'],
    ['step.finished', { step: { ...stepFixture, taskId: 'k' } }, 'k'],
    ['artifact.added', { artifact: { taskId: 'l' } }, 'l'],
    ['approval.requested', { approval: { ...approvalFixture, taskId: 'm' } }, 'm'],
    ['approval.decided', { approval: { ...approvalFixture, taskId: 'n' } }, 'n'],
    ['egress.decision', { record: { taskId: 'o' } }, 'o'],
    ['egress.decision', { record: { taskId: null } }, undefined],
    ['build.changed', { build: { taskId: 'p' } }, 'p'],
    ['deploy.changed', { deployment: { taskId: 'q' } }, 'q'],
    ['guest.changed', { guestId: 'g1', taskId: 'not-read' }, undefined],
    ['killswitch.changed', { state: {} }, undefined],
    ['ticket.changed', { ticketId: 'x' }, undefined],
  ];

  it.each(cases)('%s %j -> %s', (type, data, taskId) => {
    expect(eventTaskId({ ...envelope, type, data } as unknown as StreamEvent)).toBe(taskId);
  });
});
