import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, test } from 'vitest';
import { QR_QUIET_ZONE, QrCode, qrModules, qrPath } from './qr-code';
import { decodeQrPath, decodeQrSvg } from './testing/qr-decode';

const INVITE = `pelkrow://join/${'a'.repeat(8)}?code=${'0123456789abcdef'.repeat(4)}&name=Sam`;

describe('QrCode', () => {
  test.each([
    ['an invitation link', INVITE],
    ['a pairing link', 'pelkrow://pair?relay=relay.example&sid=sup-1&key=' + 'f'.repeat(64)],
    ['text beyond ASCII, as UTF-8 bytes', 'pelkrow://join/x?name=Zoë 日本 🙂'],
    ['one character', 'x'],
  ])('draws %s that decodes back to the exact text', (_, value) => {
    const markup = renderToStaticMarkup(<QrCode value={value} label="code" />);
    expect(decodeQrSvg(markup)).toBe(value);
  });

  // The check must tell a code drawn the wrong way round from a right one.
  test('a mirrored drawing does not decode to the text', () => {
    const { units, path } = qrPath(INVITE);
    const mirrored = path.replace(/M(\d+) (\d+)/g, (_, x: string, y: string) => `M${units - 1 - Number(x)} ${y}`);
    expect(decodeQrPath(path, units)).toBe(INVITE);
    expect(decodeQrPath(mirrored, units)).not.toBe(INVITE);
  });

  test('a 100-character link has 4 white modules around the smallest symbol that holds it', () => {
    const link = INVITE.padEnd(100, 'x').slice(0, 100);
    expect(link).toHaveLength(100);
    const { size } = qrModules(link);
    // Version 5 (37 modules) holds 106 bytes at level L; version 4 only 78.
    expect(size).toBe(37);
    const { units, path } = qrPath(link);
    expect(units).toBe(size + 2 * QR_QUIET_ZONE);
    const coordinates = [...path.matchAll(/M(\d+) (\d+)/g)].flatMap((m) => [Number(m[1]), Number(m[2])]);
    expect(Math.min(...coordinates)).toBe(QR_QUIET_ZONE);
    expect(Math.max(...coordinates)).toBe(QR_QUIET_ZONE + size - 1);
  });

  test('is an image named by its label, of the given size, drawn with crisp edges', () => {
    const markup = renderToStaticMarkup(<QrCode value="x" label="Pairing QR code" size={180} />);
    expect(markup).toMatch(/^<svg class="qr" role="img" aria-label="Pairing QR code" width="180" height="180"/);
    expect(markup).toContain('shape-rendering="crispEdges"');
  });
});
