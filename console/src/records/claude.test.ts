/// <reference types="node" />
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { ApiKeyRequest, ClaudeAccountConfig, ClaudeSettingsUpdate, ModelId, SignInCode } from './claude';
import { EndpointAuth, EndpointRequest, splitModelRef } from './endpoints';
import { AgentJob, CodeJob, workspaceRelativePath } from './sandbox';
import { EgressEntry, UsageQuery } from './usage';

const messagesOf = (result: { error?: { issues: { message: string }[] } }) =>
  (result.error?.issues ?? []).map((issue) => issue.message);

describe('Claude requests', () => {
  it('ApiKeyRequest trims before its rules', () => {
    expect(ApiKeyRequest.parse({ key: '  sk-12345678  ' })).toEqual({ key: 'sk-12345678' });
    expect(messagesOf(ApiKeyRequest.safeParse({ key: '  1234567  ' }))).toEqual(['That does not look like an API key']);
    expect(messagesOf(ApiKeyRequest.safeParse({ key: 'sk-1234 5678' }))).toEqual([
      'An API key has no spaces or line breaks',
    ]);
  });

  it.each([
    ['claude-sonnet-5-5', true],
    [' org/model:tag@v[1] ', true],
    ['-model', false],
    ['model name', false],
    ['x'.repeat(201), false],
  ])('ModelId %j -> %s', (text, accepted) => {
    expect(ModelId.safeParse(text).success).toBe(accepted);
  });

  it('SignInCode is one line', () => {
    expect(SignInCode.parse({ code: ' abc#def\n' })).toEqual({ code: 'abc#def' });
    expect(messagesOf(SignInCode.safeParse({ code: 'abc\ndef' }))).toEqual(['The code is one line']);
  });

  it.each([
    [{ name: 'default', mode: 'subscription' }, '"default" is [claude] itself'],
    [{ name: 'Work', mode: 'subscription' }, 'lowercase letters, digits, "_" and "-", up to 24'],
    [{ name: 'work', mode: 'subscription', headroomPercent: 10 }, 'Unrecognized key: "headroomPercent"'],
    [{ name: 'work', mode: 'api_key', api_key: { vault: 'Claude Key' } }, undefined],
  ])('ClaudeAccountConfig refuses %j', (config, message) => {
    const result = ClaudeAccountConfig.safeParse(config);
    expect(result.success).toBe(false);
    if (message) expect(messagesOf(result)).toEqual([message]);
  });

  it('ClaudeSettingsUpdate is closed and fills nothing', () => {
    expect(ClaudeSettingsUpdate.parse({ effort: null })).toEqual({ effort: null });
    expect(ClaudeSettingsUpdate.safeParse({ mode: 'bedrock' }).success).toBe(false);
    expect(ClaudeSettingsUpdate.safeParse({ preset: 'frugal' }).success).toBe(false);
  });
});

describe('endpoints', () => {
  it('EndpointRequest defaults the style and bounds name and models', () => {
    const request = { name: 'lab', url: ' http://127.0.0.1:11434 ' };
    expect(EndpointRequest.parse(request)).toEqual({ ...request, url: 'http://127.0.0.1:11434', style: 'openai-chat' });
    expect(EndpointRequest.safeParse({ ...request, name: 'x'.repeat(64) }).success).toBe(true);
    expect(EndpointRequest.safeParse({ ...request, name: 'x'.repeat(65) }).success).toBe(false);
    expect(EndpointRequest.safeParse({ ...request, models: Array(20).fill('m') }).success).toBe(true);
    expect(EndpointRequest.safeParse({ ...request, models: Array(21).fill('m') }).success).toBe(false);
    expect(messagesOf(EndpointRequest.safeParse({ ...request, name: 'my lab' }))).toEqual([
      'letters, digits, ".", "_" and "-" only',
    ]);
  });

  it.each([
    ['none', true],
    [{ vault: 'lab-key' }, true],
    [{ env: 'LAB_KEY' }, true],
    [{ vault: 'lab-key', env: 'LAB_KEY' }, false],
    [{ vault: '' }, false],
    ['bearer', false],
  ])('EndpointAuth %j -> %s', (auth, accepted) => {
    expect(EndpointAuth.safeParse(auth).success).toBe(accepted);
  });

  it('EndpointAuth names a bad variable', () => {
    expect(messagesOf(EndpointAuth.safeParse({ env: '1PATH' }))).toEqual(['an environment variable name']);
  });

  it('splitModelRef splits at the first colon', () => {
    expect(splitModelRef('local:qwen:7b')).toEqual({ endpoint: 'local', model: 'qwen:7b' });
  });
});

describe('usage and egress', () => {
  it('EgressEntry drops seq', () => {
    const entry = {
      id: 3,
      at: '2024-05-01T12:00:00Z',
      taskId: null,
      method: 'CONNECT',
      host: 'registry.npmjs.org',
      port: 443,
      allowed: true,
      reason: 'allow list',
    };
    expect(EgressEntry.parse({ ...entry, seq: 9 })).toEqual(entry);
  });

  it('UsageQuery coerces days and defaults to seven', () => {
    expect(UsageQuery.parse({})).toEqual({ days: 7 });
    expect(UsageQuery.parse({ days: '30' })).toEqual({ days: 30 });
    expect(UsageQuery.safeParse({ days: '366' }).success).toBe(false);
  });
});

describe('agent sandbox', () => {
  it('a coding job may leave out mode on its own, but not inside the union', () => {
    const job = { taskId: 't1', prompt: 'go' };
    expect(CodeJob.parse(job)).toMatchObject({ mode: 'code', checks: [], readOnly: false });
    expect(AgentJob.safeParse(job).success).toBe(false);
    expect(AgentJob.parse({ ...job, mode: 'code' })).toMatchObject({ mode: 'code', readOnly: false });
    expect(AgentJob.parse({ mode: 'qualify', taskId: 't1' })).toEqual({
      mode: 'qualify',
      taskId: 't1',
      maxContextTokens: 32000,
    });
  });

  it('shows workspace paths relative to the workspace', () => {
    expect(workspaceRelativePath('/workspace/src/a.ts')).toBe('src/a.ts');
    expect(workspaceRelativePath('/workspaces/a.ts')).toBe('/workspaces/a.ts');
    expect(workspaceRelativePath('/workspace')).toBe('/workspace');
  });
});
