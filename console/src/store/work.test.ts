import { describe, expect, it } from 'vitest';
import { userWorkOf, UserWork, workKey } from './work';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the user work', () => {
  it('keeps a draft until a send clears what it sent, and keeps what was typed meanwhile', () => {
    const work = new UserWork();
    expect(work.draft('task/a/steer', '')).toBe('');
    work.setDraft('task/a/steer', 'first');
    work.setDraft('task/a/steer', 'first, then more');
    work.clearDraft('task/a/steer', 'first');
    expect(work.draft('task/a/steer', '')).toBe('first, then more');
    work.clearDraft('task/a/steer', 'first, then more');
    expect(work.hasDraft('task/a/steer')).toBe(false);
    work.setDraft('form/x/a', 1);
    work.setDraft('form/x/b', 2);
    work.setDraft('form/y/a', 3);
    work.clearDrafts('form/x/');
    expect([work.hasDraft('form/x/a'), work.hasDraft('form/x/b'), work.hasDraft('form/y/a')]).toEqual([false, false, true]);
  });

  it('runs one request per key, from any view, and keeps its failure', async () => {
    const work = new UserWork();
    const answer = deferred<string>();
    let sent = 0;
    const send = () => {
      sent += 1;
      return answer.promise;
    };
    const unwatch = work.watch('task/a/pause');
    expect(work.run('task/a/pause', send)).toBe(true);
    expect(work.run('task/a/pause', send)).toBe(false);
    expect(work.isBusy('task/a/pause')).toBe(true);
    expect(work.isBusy('task/b/pause')).toBe(false);
    answer.reject(new Error('Task is not running'));
    await settle();
    expect(sent).toBe(1);
    expect(work.action('task/a/pause')).toEqual({ busy: false, error: 'Task is not running' });
    expect(work.unseenFailures()).toEqual([]);
    unwatch();
    expect(work.run('task/a/pause', () => Promise.resolve('ok'))).toBe(true);
    expect(work.action('task/a/pause')).toEqual({ busy: true, error: null });
  });

  it('raises a failure whose view has gone, until a view of it comes back', async () => {
    const work = new UserWork();
    const answer = deferred<void>();
    const unwatch = work.watch('killswitch');
    const failures: string[] = [];
    work.run('killswitch', () => answer.promise, { label: 'Stop all', failed: (error) => failures.push(error) });
    unwatch();
    answer.reject(new Error('Supervisor unreachable'));
    await settle();
    expect(failures).toEqual(['Supervisor unreachable']);
    expect(work.unseenFailures()).toMatchObject([{ key: 'killswitch', label: 'Stop all', error: 'Supervisor unreachable' }]);
    expect(work.isBusy('killswitch')).toBe(false);
    work.watch('killswitch');
    expect(work.unseenFailures()).toEqual([]);
    expect(work.action('killswitch').error).toBe('Supervisor unreachable');
  });

  it('is kept per store, and keys cannot run into each other', () => {
    const one = {};
    expect(userWorkOf(one)).toBe(userWorkOf(one));
    expect(userWorkOf(one)).not.toBe(userWorkOf({}));
    expect(workKey('task', 'a/b', 'x')).not.toBe(workKey('task', 'a', 'b/x'));
  });
});
