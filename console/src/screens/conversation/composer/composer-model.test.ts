import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  addToHistory,
  chooseRepo,
  deliveryText,
  historyDown,
  historyUp,
  HISTORY_KEY,
  onFirstLine,
  onLastLine,
  parseComposerInput,
  readHistory,
  slashSuggestions,
  textLeftAfterSend,
  withHistoryEntry,
} from './composer-model';

describe('parseComposerInput', () => {
  it.each([
    ['#', { kind: 'note', text: '' }],
    ['  #   keep tests fast  ', { kind: 'note', text: 'keep tests fast' }],
    ['/agents', { kind: 'slash', name: 'agents', args: '' }],
    ['/agents list them all\nplease', { kind: 'slash', name: 'agents', args: 'list them all\nplease' }],
    ['/a.b:c-d', { kind: 'slash', name: 'a.b:c-d', args: '' }],
    ['/ not a name', { kind: 'prompt', text: '/ not a name' }],
    ['Fix the build', { kind: 'prompt', text: 'Fix the build' }],
  ])('%j', (text, expected) => {
    expect(parseComposerInput(text)).toEqual(expected);
  });
});

describe('slashSuggestions', () => {
  const commands = [
    { name: 'agents', description: 'Every agent at once' },
    { name: 'automations', description: 'Email automations' },
    { name: 'settings', description: 'Every setting' },
  ];
  const playbooks = [
    {
      name: 'add-test',
      description: 'Adds a test',
      inputs: [
        { name: 'file', description: '', required: true, default: null },
        { name: 'style', description: '', required: false, default: null },
      ],
    },
  ];
  const names = (text: string, list = playbooks) => slashSuggestions(text, commands, list).map((s) => `${s.kind}:${s.name}`);

  it('matches the typed prefix in lower case, commands before playbooks', () => {
    expect(names('/A')).toEqual(['command:agents', 'command:automations', 'playbook:add-test']);
    expect(names('  /Ag')).toEqual(['command:agents']);
    expect(names('/')).toHaveLength(4);
  });

  it('offers nothing once the text is more than a name', () => {
    expect(names('/agents now')).toEqual([]);
    expect(names('agents')).toEqual([]);
  });

  it('lists a playbook with its inputs', () => {
    expect(slashSuggestions('/add', [], playbooks)[0]).toEqual({
      kind: 'playbook',
      name: 'add-test',
      usage: 'file=… [style=…]',
      description: 'Adds a test',
    });
  });
});

/** A page's storage: text values under text keys. */
function memoryStorage() {
  const values = new Map<string, string>();
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, String(value)),
    removeItem: (key: string) => void values.delete(key),
  };
}

describe('prompt history', () => {
  beforeEach(() => {
    vi.stubGlobal('localStorage', memoryStorage());
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('keeps one entry per text, newest first, at most 50', () => {
    let history: string[] = [];
    for (let i = 0; i < 51; i++) history = withHistoryEntry(history, `p${i}`);
    expect(history).toHaveLength(50);
    expect(history[0]).toBe('p50');
    expect(history).not.toContain('p0');
    expect(withHistoryEntry(['a', 'b', 'c'], 'b')).toEqual(['b', 'a', 'c']);
  });

  it('stores the history and reads back only texts; an unreadable value is empty', () => {
    addToHistory('one');
    addToHistory('two');
    expect(readHistory()).toEqual(['two', 'one']);
    localStorage.setItem(HISTORY_KEY, '{not json');
    expect(readHistory()).toEqual([]);
    localStorage.setItem(HISTORY_KEY, JSON.stringify(['ok', 3, null]));
    expect(readHistory()).toEqual(['ok']);
  });

  it('ignores a failed write', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => null,
      setItem: () => {
        throw new Error('full');
      },
    });
    expect(addToHistory('x')).toEqual(['x']);
  });

  it('steps through positions: newest first, held at the oldest, cleared past the newest', () => {
    expect(historyUp(null, 3)).toBe(0);
    expect(historyUp(2, 3)).toBe(2);
    expect(historyUp(null, 0)).toBe(null);
    expect(historyDown(1)).toBe(0);
    expect(historyDown(0)).toBe(null);
    expect(onFirstLine('one\ntwo', 5)).toBe(false);
    expect(onFirstLine('one\ntwo', 2)).toBe(true);
    expect(onLastLine('one\ntwo', 2)).toBe(false);
    expect(onLastLine('one\ntwo', 5)).toBe(true);
  });
});

describe('chooseRepo', () => {
  it.each([
    ['picked wins', 'b', 'c', 'a', 'b'],
    ['then the default', null, 'c', 'a', 'c'],
    ['then the remembered one', null, null, 'a', 'a'],
    ['a repo that is gone is skipped', 'gone', null, null, 'a'],
  ])('%s', (_name, picked, fallback, remembered, expected) => {
    expect(chooseRepo(picked, fallback, remembered, ['a', 'b', 'c'])).toBe(expected);
  });

  it('is none without repos', () => {
    expect(chooseRepo('a', 'a', 'a', [])).toBe(null);
  });
});

it.each([
  ['now', 'Sent'],
  ['next_step', 'Will reach the next coding step'],
  ['queued', 'Queued until the agent finishes'],
  ['new_round', 'Started a new round on top of its work'],
  ['something_new', 'Sent'],
  ['constructor', 'Sent'],
])('delivery %s reads %s', (delivery, text) => {
  expect(deliveryText(delivery)).toBe(text);
});

it.each([
  ['the sent text alone', 'Keep it short', 'Keep it short', ''],
  ['words typed after it', 'Keep it short\nand add tests', 'Keep it short', 'and add tests'],
  ['a sent text edited meanwhile', 'Keep it shorter', 'Keep it  short', 'Keep it shorter'],
  ['a box emptied meanwhile', '', 'Keep it short', ''],
])('after sending, the box keeps %s', (_name, current, sent, left) => {
  expect(textLeftAfterSend(current, sent)).toBe(left);
});
