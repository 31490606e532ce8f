/// <reference types="node" />
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { CommitSha, DateText, Email, Ok, Sha256, Timestamp, Url } from './primitives';

describe('Timestamp', () => {
  it.each([
    ['2024-02-29T10:00:00Z', true],
    ['2000-02-29T00:00:00Z', true],
    ['2024-01-01T10:00:00.123456Z', true],
    ['2024-12-31T23:59:59.5Z', true],
    ['2023-02-29T10:00:00Z', false],
    ['1900-02-29T10:00:00Z', false],
    ['2024-04-31T10:00:00Z', false],
    ['2024-13-01T10:00:00Z', false],
    ['2024-00-10T10:00:00Z', false],
    ['2024-01-01T10:00Z', false],
    ['2024-01-01T10:00:00+01:00', false],
    ['2024-01-01T10:00:00', false],
    ['2024-01-01T24:00:00Z', false],
    ['2024-01-01T10:60:00Z', false],
    ['2024-01-01T10:00:60Z', false],
    ['2024-01-01T10:00:00.Z', false],
    ['2024-01-01 10:00:00Z', false],
    ['2024-01-01t10:00:00z', false],
  ])('%s -> %s', (text, accepted) => {
    expect(Timestamp.safeParse(text).success).toBe(accepted);
  });

  it('refuses non-text', () => {
    expect(Timestamp.safeParse(1704103200000).success).toBe(false);
  });
});

describe('Date', () => {
  it.each([
    ['2024-02-29', true],
    ['2023-02-28', true],
    ['2023-02-29', false],
    ['2100-02-29', false],
    ['2024-06-31', false],
    ['2024-06-30T00:00:00Z', false],
    ['2024-6-30', false],
  ])('%s -> %s', (text, accepted) => {
    expect(DateText.safeParse(text).success).toBe(accepted);
  });
});

describe('Url', () => {
  it('trims and removes tabs and line breaks from the value', () => {
    expect(Url.parse('  https://exa\tmple.com/a\nb  ')).toBe('https://example.com/ab');
  });

  it('accepts whatever the URL parser accepts, any scheme included', () => {
    for (const text of ['http://127.0.0.1:8080/', 'mailto:a@b.io', 'file:///tmp/x', 'ftp://host']) {
      expect(Url.safeParse(text).success, text).toBe(true);
    }
  });

  it('refuses text the URL parser refuses', () => {
    for (const text of ['', 'example.com', '/relative', 'http://exa mple.com']) {
      expect(Url.safeParse(text).success, text).toBe(false);
    }
  });
});

describe('Email', () => {
  it.each([
    ['ann.o+tag@mail.example.org', true],
    ["o'brien@example.io", true],
    ['a@b.c', false],
    ['ann.@example.org', false],
    ['ann@-example.org', false],
    ['ann@example', false],
    ['ann@@example.org', false],
  ])('%s -> %s', (text, accepted) => {
    expect(Email.safeParse(text).success).toBe(accepted);
  });
});

describe('hashes and Ok', () => {
  it('Sha256 wants 64 lower-case hex digits, CommitSha 40 to 64', () => {
    expect(Sha256.safeParse('a'.repeat(64)).success).toBe(true);
    expect(Sha256.safeParse('A'.repeat(64)).success).toBe(false);
    expect(Sha256.safeParse('a'.repeat(40)).success).toBe(false);
    expect(CommitSha.safeParse('0'.repeat(40)).success).toBe(true);
    expect(CommitSha.safeParse('0'.repeat(39)).success).toBe(false);
    expect(CommitSha.safeParse('0'.repeat(65)).success).toBe(false);
  });

  it('Ok needs the literal true', () => {
    expect(Ok.parse({ ok: true, extra: 1 })).toEqual({ ok: true });
    expect(Ok.safeParse({ ok: false }).success).toBe(false);
    expect(Ok.safeParse({ ok: 'true' }).success).toBe(false);
  });
});
