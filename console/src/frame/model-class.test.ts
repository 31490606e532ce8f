import { describe, expect, it } from 'vitest';
import { endpointClass } from './model-class';

describe('endpointClass', () => {
  it.each([
    ['https://api.anthropic.com/v1', 'claude'],
    ['https://API.Anthropic.com', 'claude'],
    ['https://eu.api.anthropic.com', 'claude'],
    ['https://api.anthropic.com.evil.test/v1', 'other'],
    ['https://evil.test/?to=api.anthropic.com', 'other'],
    ['https://xapi.anthropic.com', 'other'],
    ['http://10.0.0.7:11434', 'local'],
    ['not a url', 'other'],
  ])('%s is %s', (baseUrl, kind) => {
    expect(endpointClass({ name: 'e', tags: [], baseUrl })).toBe(kind);
  });
});
