// Minimal valid records, for tests to spread and alter.

export const AT = '2024-05-01T12:00:00Z';

export const taskFixture = {
  id: 't1',
  title: 'Fix the build',
  prompt: 'Make the build pass',
  repo: 'shell',
  source: 'manual',
  state: 'in_progress',
  stateReason: null,
  priority: 2,
  checks: [],
  branch: 'pelkrow/t1',
  createdAt: AT,
  updatedAt: AT,
};

export const stepFixture = {
  id: 's1',
  taskId: 't1',
  kind: 'agent',
  role: 'coder',
  model: 'local:qwen',
  state: 'running',
  inputTokens: 10,
  outputTokens: 5,
  costUsd: 0,
  sessionId: null,
  startedAt: AT,
  endedAt: null,
  error: null,
};

export const approvalFixture = {
  id: 'a1',
  taskId: 't1',
  action: 'deliver_branch',
  risk: 'low',
  summary: 'Push the branch',
  status: 'pending',
  reason: null,
  decidedBy: null,
  decidedAt: null,
  createdAt: AT,
};

export const artifactFixture = {
  id: 'f1',
  taskId: 't1',
  stepId: 's1',
  kind: 'diff',
  name: 'change.diff',
  mediaType: 'text/x-diff',
  sha256: 'c'.repeat(64),
  size: 12,
  createdAt: AT,
};
