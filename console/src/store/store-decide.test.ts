import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { json } from '../api/testing/fakes';
import { PelkrowStore } from './store';
import { AT, freshSupervisor, settle, stopStore, type FakeSupervisor } from './testing/supervisor';

let supervisor: FakeSupervisor;
let store: PelkrowStore;

beforeEach(() => {
  supervisor = freshSupervisor();
  store = new PelkrowStore(supervisor.client);
});
afterEach(() => stopStore(store));

const decided = (taskId: string) =>
  json(200, { id: 'a1', taskId, action: 'helpdesk_reply', risk: 'low', summary: 'Reply', status: 'approved', reason: null, decidedBy: 'you', decidedAt: AT, createdAt: AT });

describe('deciding an approval', () => {
  it('reloads the task it belongs to', async () => {
    supervisor.on('POST /approvals/a1/decide', decided('t1'));
    await store.decide({ id: 'a1', taskId: 't1' }, { decision: 'approve' });
    await settle();
    expect(supervisor.count('GET /tasks/t1')).toBe(1);
  });

  it.each([null, ''])('a stand-alone approval with task %j loads no task', async (taskId) => {
    supervisor.on('POST /approvals/a1/decide', decided('t1'));
    await store.decide({ id: 'a1', taskId }, { decision: 'approve' });
    await settle();
    expect(supervisor.requests.filter((r) => r.path.startsWith('/tasks/'))).toEqual([]);
  });
});
