import { z } from 'zod';
import {
  NamedWorker,
  NamedWorkerClone,
  NamedWorkerRequest,
  NamedWorkerUpdate,
  Ok,
  Roster,
  StopAllState,
  Workers,
} from '../../records';
import { defineRoutes } from '../route-def';

const SlotParam = z.object({ slot: z.coerce.number<number | string>().int().min(1).max(32) });
/** A named worker's id or its name. */
const WorkerParam = z.object({ worker: z.string().trim().min(1).max(80) });

export const workerRoutes = defineRoutes({
  getKillSwitch: {
    method: 'GET',
    path: '/killswitch',
    summary: 'The stop-all switch.',
    response: StopAllState,
  },
  engageKillSwitch: {
    method: 'POST',
    path: '/killswitch',
    summary: 'Stops every agent and keeps them stopped.',
    response: StopAllState,
  },
  releaseKillSwitch: {
    method: 'DELETE',
    path: '/killswitch',
    summary: 'Lets agents run again.',
    response: StopAllState,
  },
  listWorkers: {
    method: 'GET',
    path: '/workers',
    summary: 'The worker slots.',
    response: Workers,
  },
  pauseAllWorkers: {
    method: 'POST',
    path: '/workers/pause',
    summary: 'Pauses every worker slot.',
    response: Workers,
  },
  resumeAllWorkers: {
    method: 'POST',
    path: '/workers/resume',
    summary: 'Resumes every worker slot.',
    response: Workers,
  },
  pauseWorker: {
    method: 'POST',
    path: '/workers/:slot/pause',
    summary: 'Pauses one worker slot.',
    params: SlotParam,
    response: Workers,
  },
  resumeWorker: {
    method: 'POST',
    path: '/workers/:slot/resume',
    summary: 'Resumes one worker slot.',
    params: SlotParam,
    response: Workers,
  },
  listRoster: {
    method: 'GET',
    path: '/roster',
    summary: 'The named workers.',
    response: Roster,
  },
  createNamedWorker: {
    method: 'POST',
    path: '/roster',
    summary: 'Adds a named worker.',
    body: NamedWorkerRequest,
    response: NamedWorker,
  },
  updateNamedWorker: {
    method: 'PUT',
    path: '/roster/:worker',
    summary: 'Changes a named worker.',
    params: WorkerParam,
    body: NamedWorkerUpdate,
    response: NamedWorker,
  },
  deleteNamedWorker: {
    method: 'DELETE',
    path: '/roster/:worker',
    summary: 'Removes a named worker.',
    params: WorkerParam,
    response: Ok,
  },
  cloneNamedWorker: {
    method: 'POST',
    path: '/roster/:worker/clone',
    summary: 'Copies a named worker.',
    params: WorkerParam,
    body: NamedWorkerClone,
    response: NamedWorker,
  },
  pauseNamedWorker: {
    method: 'POST',
    path: '/roster/:worker/pause',
    summary: 'Pauses a named worker.',
    params: WorkerParam,
    response: NamedWorker,
  },
  resumeNamedWorker: {
    method: 'POST',
    path: '/roster/:worker/resume',
    summary: 'Resumes a named worker.',
    params: WorkerParam,
    response: NamedWorker,
  },
});
