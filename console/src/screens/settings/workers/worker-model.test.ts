import { describe, expect, it } from 'vitest';
import { validateNamedWorker, workerUpdate, type WorkerFormValues } from './worker-model';

const now: WorkerFormValues = {
  name: 'Fixer',
  type: 'ci-fixer',
  glyph: 'F',
  colour: null,
  projects: ['web'],
  instructions: 'Be brief.',
  paused: true,
  models: { coder: { primary: 'local:qwen', fallback: '' } },
};

function update(edits: Partial<WorkerFormValues>, base = now) {
  const checked = validateNamedWorker({ ...base, ...edits });
  if (!('request' in checked)) throw new Error('invalid');
  return workerUpdate(base, edits, checked.request);
}

describe('a named worker edit', () => {
  it.each([
    ['a new name only', { name: 'Mender' }, { name: 'Mender' }],
    ['instructions only, trimmed', { instructions: ' Be kind. ' }, { instructions: 'Be kind.' }],
    ['a role model', { models: { coder: { primary: 'claude', fallback: 'local:qwen' } } }, { models: { coder: { primary: 'claude', fallback: ['local:qwen'] } } }],
    ['the avatar', { colour: 'red' as const }, { avatar: { glyph: 'F', color: 'red' } }],
    ['paused, when the user changed it', { paused: false }, { paused: false }],
    ['nothing: a field typed back to what it was', { name: 'Fixer' }, {}],
  ])('sends %s', (_, edits, expected) => {
    expect(update(edits)).toEqual(expected);
  });

  it('never resumes a worker paused elsewhere meanwhile, nor undoes a rename made elsewhere', () => {
    // The form was opened while the worker ran; it was paused and renamed elsewhere since.
    const since = { ...now, paused: true, name: 'Renamed' };
    expect(update({ instructions: 'New.' }, since)).toEqual({ instructions: 'New.' });
  });
});
