import { describe, expect, test } from 'vitest';
import { formatWhen } from '../../frame/format';
import type { Deployment } from '../../records';
import { buildSource, buildTrustText, deploymentLine, deploysForYouFirst, digestHead, fileSize, healthLine, shipStateLabels, shortSha } from './ship-model';

const at = '2026-02-03T04:05:06.000Z';
const local = formatWhen(at);

describe('build and deploy summaries', () => {
  test.each([
    [{ ref: 'v1.2', fromTask: 't1' }, 'v1.2'],
    [{ ref: null, fromTask: 't1' }, 'task t1'],
    [{ ref: null, fromTask: null }, 'HEAD'],
  ])('build source %#', (build, text) => expect(buildSource(build)).toBe(text));

  test.each([
    [1_048_576, '1.0 MB'],
    [1025, '2 KB'],
    [5_347_737, '5.1 MB'],
    [0, '0 KB'],
  ])('%d bytes read %s', (bytes, text) => expect(fileSize(bytes)).toBe(text));

  test('deployment line, health and short commits', () => {
    expect(deploymentLine({ previousCommit: null, allowedBy: 'rule', createdAt: at })).toBe(`replaces — · allowed by a rule · ${local}`);
    expect(deploymentLine({ previousCommit: 'abcdef0123', allowedBy: 'approval', createdAt: at })).toBe(`replaces abcdef0 · ${local}`);
    expect(healthLine({ health: { passed: false, detail: '502 on /' }, reason: 'x' })).toEqual({ text: 'Health check failed: 502 on /', tone: 'danger' });
    expect(healthLine({ health: null, reason: 'waiting for approval' })).toEqual({ text: 'waiting for approval', tone: 'neutral' });
    expect(healthLine({ health: null, reason: null })).toBeNull();
    expect(shortSha(null)).toBe('—');
    expect(shipStateLabels.checking.label).toBe('health check');
    expect(digestHead('0123456789abcdef'.repeat(4))).toBe('sha256 0123456789abcdef…');
  });

  test('trust', () => {
    expect(buildTrustText({ trust: { setting: 'approved', basis: null, detail: 'x' } })).toBe('not approved yet');
    expect(buildTrustText({ trust: { setting: 'approved', basis: 'branch', detail: 'main is trusted' } })).toBe('main is trusted');
  });
});

describe('the deploys list', () => {
  test('a deploy that waits for the user comes first, the rest keep their order', () => {
    const d = (id: string, state: string) => ({ id, state }) as unknown as Pick<Deployment, 'state'> & { id: string };
    const list = [d('a', 'running'), d('b', 'succeeded'), d('c', 'awaiting_approval'), d('e', 'failed'), d('f', 'awaiting_approval')];
    expect(deploysForYouFirst(list).map((x) => x.id)).toEqual(['c', 'f', 'a', 'b', 'e']);
  });
});
