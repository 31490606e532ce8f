// The sidebar's session list: tasks grouped by repository, live work first.
import type { Task } from '../../records';
import { taskGroup, timeOf } from '../../store';

export interface SessionGroup {
  repo: string;
  tasks: Task[];
}

// One collator for every comparison: the same order as localeCompare, without its cost per call.
const collator = new Intl.Collator();

export function sessionGroups(tasks: readonly Task[], now: number): SessionGroup[] {
  const byRepo = new Map<string, Task[]>();
  for (const task of tasks) {
    const list = byRepo.get(task.repo);
    if (list === undefined) byRepo.set(task.repo, [task]);
    else list.push(task);
  }
  const groups = [...byRepo].map(([repo, list]) => {
    const sorted = [...list].sort((a, b) => collator.compare(b.createdAt, a.createdAt));
    return {
      group: { repo, tasks: sorted },
      live: list.some((task) => taskGroup(task, now) !== 'done'),
      latest: list.reduce((latest, task) => Math.max(latest, timeOf(task.updatedAt)), -Infinity),
    };
  });
  groups.sort((a, b) => {
    if (a.live !== b.live) return a.live ? -1 : 1;
    if (a.latest !== b.latest) return b.latest - a.latest;
    return collator.compare(a.group.repo, b.group.repo);
  });
  return groups.map((entry) => entry.group);
}

export function sessionOrder(tasks: readonly Task[], now: number): Task[] {
  return sessionGroups(tasks, now).flatMap((group) => group.tasks);
}

export function sessionAge(createdAt: string, now: number): string {
  const age = now - timeOf(createdAt);
  if (!Number.isFinite(age) || age < 60_000) return 'now';
  if (age < 3_600_000) return `${Math.floor(age / 60_000)}m`;
  if (age < 86_400_000) return `${Math.floor(age / 3_600_000)}h`;
  return `${Math.floor(age / 86_400_000)}d`;
}
