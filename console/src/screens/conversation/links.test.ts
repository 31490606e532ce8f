import { afterEach, describe, expect, it, vi } from 'vitest';
import { artifactLink, webLink } from './links';

describe('webLink', () => {
  it.each([
    ['https://github.com/o/r/pull/3', 'https://github.com/o/r/pull/3'],
    ['http://tracker.local/T-1', 'http://tracker.local/T-1'],
    ['javascript:alert(1)', null],
    ['JAVASCRIPT:alert(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['file:///etc/passwd', null],
    ['//evil.example/x', null],
    ['not a url', null],
    [null, null],
  ])('%s', (url, expected) => {
    expect(webLink(url)).toBe(expected);
  });
});

describe('artifactLink', () => {
  afterEach(() => vi.unstubAllGlobals());
  const page = (token: string) =>
    vi.stubGlobal('window', { location: { origin: 'http://127.0.0.1:5000' }, __PELKROW_CONNECTION__: { baseUrl: 'http://127.0.0.1:5000', token } });
  const artifact = (mediaType: string, name = 'report.html') => ({ id: 'a/1', name, mediaType });

  it.each([
    ['image/png', 'open'],
    ['image/jpeg', 'open'],
    ['image/webp', 'open'],
    ['image/gif', 'open'],
    ['text/plain; charset=utf-8', 'open'],
    ['text/html', 'download'],
    ['image/svg+xml', 'download'],
    ['application/pdf', 'download'],
  ])('%s is offered to %s', (mediaType, kind) => {
    page('own-stubs');
    expect(artifactLink(artifact(mediaType))).toMatchObject({ kind, href: 'http://127.0.0.1:5000/api/v1/artifacts/a%2F1/content' });
  });

  it('downloads under the file name without its folders', () => {
    page('own-stubs');
    expect(artifactLink(artifact('text/html', 'out/../report.html'))).toMatchObject({ kind: 'download', name: 'report.html' });
    // A hidden override would save "invoice<U+202E>fdp.exe", an .exe that reads as a .pdf.
    expect(artifactLink(artifact('text/html', 'invoice\u202Efdp.exe'))).toMatchObject({ kind: 'download', name: 'invoicefdp.exe' });
  });

  it('gives no link with a token of its own: the address would not carry it', () => {
    page('real-token');
    expect(artifactLink(artifact('image/png'))).toBe(null);
  });
});
