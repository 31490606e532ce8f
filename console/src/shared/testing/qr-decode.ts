import jsQR from 'jsqr';

// Test-only: reads a drawn QR code back. The SVG's path is painted into a bitmap, one
// square of `scale` pixels per unit, and handed to an independent decoder.

export function decodeQrPath(path: string, units: number, scale = 4): string | null {
  const side = units * scale;
  const pixels = new Uint8ClampedArray(side * side * 4).fill(255);
  for (const match of path.matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    const x0 = Number(match[1]) * scale;
    const y0 = Number(match[2]) * scale;
    for (let y = y0; y < y0 + scale; y++) {
      for (let x = x0; x < x0 + scale; x++) {
        const at = (y * side + x) * 4;
        pixels[at] = pixels[at + 1] = pixels[at + 2] = 0;
      }
    }
  }
  const found = jsQR(pixels, side, side);
  if (found === null) return null;
  // The decoder also reads a code drawn mirrored, turning it as it must; a phone's camera app
  // may not. A code drawn the right way round is read upright: its top-left finder pattern left
  // of the top-right one and above the bottom-left one.
  const { topLeftFinderPattern: a, topRightFinderPattern: b, bottomLeftFinderPattern: c } = found.location;
  return a.x < b.x && a.y < c.y ? found.data : null;
}

/** Decodes the first QR code in SVG markup as the `QrCode` component draws it. */
export function decodeQrSvg(markup: string): string | null {
  const viewBox = /viewBox="0 0 (\d+) \d+"/.exec(markup);
  const path = /<path d="([^"]*)"/.exec(markup);
  if (viewBox === null || path === null) return null;
  return decodeQrPath(path[1]!, Number(viewBox[1]));
}
