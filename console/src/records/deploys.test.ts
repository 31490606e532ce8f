import { describe, expect, it } from 'vitest';
import { Deployment, DeploymentRequest, EnvironmentName } from './deploys';

const AT = '2024-05-01T12:00:00Z';
const deployment = {
  id: 'd1',
  taskId: 't1',
  repo: 'shell',
  environment: 'prod',
  kind: 'deploy',
  method: 'command',
  ref: null,
  commit: 'a'.repeat(40),
  previousCommit: null,
  rollbackOf: null,
  highRisk: true,
  allowedBy: null,
  state: 'running',
  url: null,
  logArtifactId: null,
  requestedBy: 'owner',
  reason: null,
  createdAt: AT,
  updatedAt: AT,
  finishedAt: null,
};

describe('Deployment', () => {
  it('reads a missing health as null', () => {
    expect(Deployment.parse(deployment).health).toBeNull();
  });

  it.each([
    [{ health: { passed: true, detail: '200 OK' } }, true],
    [{ commit: 'a'.repeat(39) }, false],
    [{ commit: 'A'.repeat(40) }, false],
    [{ previousCommit: 'b'.repeat(64) }, true],
    [{ kind: 'redeploy' }, false],
    [{ state: 'checking' }, true],
    [{ environment: 'Prod' }, false],
  ])('%j -> %s', (change, ok) => {
    expect(Deployment.safeParse({ ...deployment, ...change }).success).toBe(ok);
  });
});

describe('DeploymentRequest and EnvironmentName', () => {
  it.each([
    [{ repo: 'shell', environment: 'staging' }, true],
    [{ repo: 'shell', environment: 'staging', ref: ' v1.0 ' }, true],
    [{ repo: 'shell', environment: 'staging', force: true }, false],
    [{ repo: 'shell' }, false],
  ])('%j -> %s', (body, ok) => {
    expect(DeploymentRequest.safeParse(body).success).toBe(ok);
  });

  it.each([
    ['a'.repeat(32), true],
    ['a'.repeat(33), false],
    ['_x', false],
    ['eu-west_1', true],
  ])('%s -> %s', (name, ok) => {
    const result = EnvironmentName.safeParse(name);
    expect(result.success).toBe(ok);
    if (!ok) expect(result.error?.issues[0]?.message).toBe('lowercase letters, digits, "_" and "-"');
  });
});
